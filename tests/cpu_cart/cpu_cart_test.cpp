// Runs the processor test cartridge (tests/roms/cputest.asm) through the
// real kest binary and reads the result table it leaves in cartridge SRAM,
// which kest writes to "cputest.srm" at the end of the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"

namespace {

// Record layout, as the cartridge writes it (see the header of cputest.asm).
constexpr size_t kMagic = 0x0000;
constexpr size_t kCount = 0x0004;
constexpr size_t kFails = 0x0006;
constexpr size_t kDone = 0x0008;
constexpr size_t kRecords = 0x0010;
constexpr size_t kRecordSize = 16;
constexpr size_t kSramSize = 32 * 1024;
// The cartridge finishes within 25 frames; the rest is margin.
constexpr const char* kFrames = "60";

// Every check of the cartridge, by id. The high byte is the group.
const std::map<uint16_t, const char*> kCheckNames = {
    {0x0101, "ADD AL,0x80 with AL=0x80"},
    {0x0102, "ADD AX,BX 0x7FFF+1"},
    {0x0103, "ADD AX,imm8 0x83 sign-extended 0xFF"},
    {0x0104, "ADD [m8],BL write-back"},
    {0x0105, "SUB AX,1 from 0"},
    {0x0106, "ADC AL,0xFF with AL=0x10 CF=1"},
    {0x0107, "ADC AX,BX 0xFFFF+0+CF"},
    {0x0108, "SBB AX,0xFFFF with CF=1"},
    {0x0109, "SBB AL,0 from 0 with CF=1"},
    {0x010A, "CMP [m8],AL 0x10-0x20"},
    {0x010B, "0x82 /5 SUB [m8],0x51 from 0x50"},
    {0x010C, "CMP AX,1 with AX=0x8000"},
    {0x010D, "INC AL at 0x7F, CF kept"},
    {0x010E, "INC AL at 0xFF leaves CF clear"},
    {0x010F, "DEC AX at 0x8000, CF kept"},
    {0x0110, "DEC word [m] from 0"},
    {0x0111, "NEG AL of 0 keeps OF and AF"},
    {0x0112, "NEG AL of 0x80 keeps OF and AF clear"},
    {0x0113, "NEG AX of 1"},
    {0x0114, "NOT AX keeps every flag"},
    {0x0115, "NOT byte [m] keeps every flag"},
    {0x0116, "AND AL,0x0F clears CF OF AF"},
    {0x0117, "OR AX,BX sign, PF from the low byte"},
    {0x0118, "XOR AX,AX"},
    {0x0119, "TEST AL,0x80 does not write"},
    {0x011A, "TEST [m16],AX"},
    {0x011B, "XOR word [m],imm16"},
    {0x011C, "ADD AL,[m8] 0xFF+1"},
    {0x011D, "[BX+SI] wraps to 0x0001; [BP] uses SS"},
    {0x011E, "SS: override lasts one instruction"},
    {0x011F, "[BP-1] with BP=0 reads SS:0xFFFF"},
    {0x0120, "word at offset 0xFFFF does not wrap"},
    {0x0121, "word written at offset 0xFFFF does not wrap"},
    {0x0122, "word written at offset 0xFFFF leaves the segment start alone"},
    {0x0123, "a word at linear 0xFFFFF wraps its second byte to RAM 0"},
    {0x0124, "a write at linear 0x100000 is dropped"},
    {0x0201, "SHL AL,1 with 0x80"},
    {0x0202, "SHR AX,1 with 0x8001"},
    {0x0203, "SAR AL,1 with 0x81 leaves AF clear"},
    {0x0204, "SAR AL,1 keeps AF, clears OF"},
    {0x0205, "SAR AX,1 with 0x8001 sets AF"},
    {0x0206, "SHL AX,CL=4 keeps OF"},
    {0x0207, "SHR AL,CL=3 with 0x85"},
    {0x0208, "SAR AL,3 keeps AF and OF"},
    {0x0209, "SHL AL,CL=9 gives 0 with CF clear"},
    {0x020A, "SHL AL,8 carries bit 0 out"},
    {0x020B, "SHR AL,8 carries bit 7 out"},
    {0x020C, "SHR AL,CL=9 gives 0 with CF clear"},
    {0x020D, "SAR AL,CL=12 fills with the sign"},
    {0x020E, "SHL AX,CL=16"},
    {0x020F, "SHR AX,CL=17"},
    {0x0210, "SAR AX,CL=31"},
    {0x0211, "SHL AL,CL=0x20 is a count of 0"},
    {0x0212, "SHL AL,0 changes nothing"},
    {0x0213, "ROL AL,1 with 0x81"},
    {0x0214, "ROR AL,1 with 1 leaves SF alone"},
    {0x0215, "RCL AL,1 with 0x80 leaves ZF alone"},
    {0x0216, "RCR AL,1 with 1 and CF"},
    {0x0217, "ROL AX,CL=4 keeps OF"},
    {0x0218, "ROR AX,CL=20 rotates by 4"},
    {0x0219, "RCL AL,9 with CF is a full turn"},
    {0x021A, "RCL AX,CL=3 through the carry"},
    {0x021B, "RCR AX,CL=17 is a full turn"},
    {0x021C, "ROL AL,8: value kept, CF = bit 0"},
    {0x021D, "ROR byte [m],CL=3"},
    {0x021E, "0xD0 /6 does nothing"},
    {0x021F, "SHL word [m],1"},
    {0x0220, "RCR AL,CL=0 changes nothing"},
    {0x0221, "SAR AL,8 with 0x40"},
    {0x0301, "MUL BL 0x10*0x10 sets CF OF"},
    {0x0302, "MUL BL 0x0F*0x11 clears CF OF, keeps ZF"},
    {0x0303, "IMUL BL -1*1 sets CF OF"},
    {0x0304, "IMUL BL -2*3"},
    {0x0305, "IMUL BL 7*9 clears CF OF"},
    {0x0306, "MUL BX 0x1234*0x100: AX"},
    {0x0307, "MUL BX 0x1234*0x100: DX"},
    {0x0308, "IMUL BX -1*-1: AX"},
    {0x0309, "IMUL BX -1*-1: DX"},
    {0x030A, "IMUL BX 0x8000*2: AX"},
    {0x030B, "IMUL BX 0x8000*2: DX"},
    {0x030C, "IMUL AX,BX,0xFFFF (0x69)"},
    {0x030D, "IMUL CX,BX,-128 (0x6B) fits"},
    {0x030E, "IMUL CX,BX,2 overflows"},
    {0x030F, "IMUL DX,[m],3 (0x69 memory)"},
    {0x0310, "MUL byte [m]"},
    {0x0320, "DIV BL 100/7 keeps the flags"},
    {0x0321, "DIV BL 0x400/2 overflow keeps AX"},
    {0x0322, "DIV BL 0x400/2 enters vector 0 once"},
    {0x0323, "DIV BL overflow pushes the next IP"},
    {0x0324, "DIV BL overflow uses vector 0"},
    {0x0325, "DIV BL by 0 keeps AX"},
    {0x0326, "DIV BL by 0 enters vector 0"},
    {0x0327, "IDIV BL -200/1 is not trapped"},
    {0x0328, "IDIV BL -200/1 takes no interrupt"},
    {0x0329, "IDIV BL -7/2 truncates toward zero"},
    {0x032A, "IDIV BL 256/1 traps"},
    {0x032B, "IDIV BL 255/1: AX"},
    {0x032C, "DIV BX 0x12345/0x10: AX"},
    {0x032D, "DIV BX 0x12345/0x10: DX"},
    {0x032E, "DIV BX 0x10000/1 overflow keeps DX"},
    {0x032F, "DIV BX 0x10000/1 traps"},
    {0x0330, "IDIV BX -7/2: AX"},
    {0x0331, "IDIV BX -7/2: DX"},
    {0x0332, "IDIV BX 0x80000000/-1 traps"},
    {0x0333, "IDIV BX 0x80000000/-1 keeps AX"},
    {0x0334, "IDIV BX 0x80000000/-1 keeps DX"},
    {0x0335, "IDIV BX -131071/2: AX"},
    {0x0336, "IDIV BX -131071/2: DX"},
    {0x0337, "IDIV BX -131071/2 takes no interrupt"},
    {0x0338, "DIV byte [m] by 0 pushes the next IP"},
    {0x0339, "DIV byte [m] by 0 pushes CS"},
    {0x0340, "IDIV BL 100/-7"},
    {0x0341, "IDIV BX -100/-7: AX"},
    {0x0342, "IDIV BX -100/-7: DX"},
    {0x0343, "IDIV BL 255/1 is not trapped"},
    {0x0401, "DAA 0x9A"},
    {0x0402, "DAA 0x15 needs no adjustment"},
    {0x0403, "DAA 0x15 with AF"},
    {0x0404, "DAA 0x00 with CF and AF"},
    {0x0405, "DAS 0x00 with AF tests the adjusted AL"},
    {0x0406, "DAS 0x47 needs no adjustment"},
    {0x0407, "AAA 0x010B"},
    {0x0408, "AAA 0x01FA: AH gets exactly 1"},
    {0x0409, "AAA 0x35 without AF clears CF"},
    {0x040A, "AAS 0x020B"},
    {0x040B, "AAS 0x0502 with AF"},
    {0x040C, "AAM 0x10 divides by 10"},
    {0x040D, "AAM of 0"},
    {0x040E, "AAD 0x0307"},
    {0x040F, "AAD 7 multiplies by 10"},
    {0x0410, "AAD 0x0D00 sign from AL"},
    {0x0411, "AAA 0x35 with AF adjusts"},
    {0x0501, "REP MOVSB CX=3: CX"},
    {0x0502, "REP MOVSB CX=3: SI"},
    {0x0503, "REP MOVSB CX=3: DI"},
    {0x0504, "REP MOVSB CX=3: first bytes"},
    {0x0505, "REP MOVSB CX=3: third byte only"},
    {0x0506, "REP MOVSB CX=0: SI"},
    {0x0507, "REP MOVSB CX=0: DI"},
    {0x0508, "REP MOVSB CX=0: nothing stored"},
    {0x0509, "REPNE MOVSB CX=3: CX"},
    {0x050A, "REPNE MOVSB CX=3: copied"},
    {0x050B, "REPC STOSB CF=0 CX=5: one store"},
    {0x050C, "REPC STOSB CF=0: the byte"},
    {0x050D, "REPNC STOSB CF=0 CX=5: CX"},
    {0x050E, "REPNC STOSB CF=0: fifth byte"},
    {0x050F, "REPNC STOSB CF=1 CX=5: one store"},
    {0x0510, "REPC LODSB CF=1 CX=3: last byte"},
    {0x0511, "REPC LODSB CF=1 CX=3: SI"},
    {0x0512, "REPE CMPSB stops at C/X: CX and flags"},
    {0x0513, "REPE CMPSB: SI"},
    {0x0514, "REPE CMPSB: DI"},
    {0x0515, "REPNE SCASB finds 0: CX and flags"},
    {0x0516, "REPNE SCASB finds 0: DI one past it"},
    {0x0517, "REPNE SCASB runs out: flags of the last byte"},
    {0x0518, "REPNE SCASB runs out: DI"},
    {0x0519, "REPC CMPSB stops when CF clears"},
    {0x051A, "REPC CMPSB: SI"},
    {0x051B, "REPNC CMPSB stops when CF sets"},
    {0x051D, "REPC MOVSB CF=0: one iteration"},
    {0x051E, "MOVSW DF=1: SI"},
    {0x051F, "MOVSW DF=1: DI"},
    {0x0520, "MOVSW DF=1: the word"},
    {0x0521, "REP MOVSB DF=1: bytes"},
    {0x0522, "REP MOVSB DF=1: SI"},
    {0x0523, "REP MOVSB DF=1: DI"},
    {0x0524, "ES: LODSB reads ES:SI"},
    {0x0525, "SS: STOSB still stores at ES:DI"},
    {0x0526, "F3 2E A4: CX"},
    {0x0527, "F3 2E A4 copies from CS:SI"},
    {0x0528, "F3 2E A4 copies four bytes"},
    {0x0529, "2E F3 A4 copies from CS:SI"},
    {0x052A, "2E F3 A4: CX"},
    {0x052B, "F3 90 leaves CX"},
    {0x052C, "F3 40 runs INC AX once"},
    {0x052D, "F3 40 leaves CX"},
    {0x052E, "INSB from port 0xA0"},
    {0x052F, "INSW reads ports DX and DX+1"},
    {0x0530, "INSW at DI=0xFFFF wraps its second byte to ES:0"},
    {0x0531, "INSW at DI=0xFFFF leaves ES:0x10000 alone"},
    {0x0532, "INSW at DI=0xFFFF: DI"},
    {0x0533, "STOSW at DI=0xFFFF stores its second byte at ES*16+0x10000"},
    {0x0534, "STOSW at DI=0xFFFF leaves ES:0 alone"},
    {0x0535, "OUTSB to port DX"},
    {0x0536, "OUTSB: SI"},
    {0x0537, "OUTSW writes ports DX and DX+1"},
    {0x0538, "REP OUTSB CX=2: last byte, CX=0"},
    {0x0539, "REP INSB CX=2"},
    {0x053A, "REP INSB CX=2 stops"},
    {0x053B, "SCASW 0x1234-0x1235"},
    {0x053C, "CMPSW 0x8000-1 overflows"},
    {0x053D, "REPE CMPSW all equal runs out"},
    {0x053E, "REP LODSW CX=2"},
    {0x053F, "REP STOSW CX=3: third word"},
    {0x0540, "REP STOSW CX=3 stops"},
    {0x0541, "REP STOSW CX=3: DI"},
    {0x0542, "REPC SCASB stops when CF clears"},
    {0x0543, "REPNC SCASB stops when CF sets"},
    {0x0544, "REPNE LODSB CX=3 loads three bytes"},
    {0x0545, "ES: CMPSB reads its source at ES:SI"},
    {0x0601, "Jcc with no flags"},
    {0x0602, "Jcc with CF"},
    {0x0603, "Jcc with ZF"},
    {0x0604, "Jcc with SF"},
    {0x0605, "Jcc with OF"},
    {0x0606, "Jcc with PF"},
    {0x0607, "Jcc with SF and OF"},
    {0x0608, "Jcc with ZF and OF (JL/JNL include ZF)"},
    {0x0609, "Jcc with CF and ZF"},
    {0x060A, "Jcc after ADD 0x8000+0x8000"},
    {0x060B, "LOOP CX=5 runs five times"},
    {0x060C, "LOOP CX=1 falls through with CX=0"},
    {0x060D, "LOOP CX=0 jumps"},
    {0x060E, "LOOP CX=0 wraps CX"},
    {0x060F, "LOOPE with ZF jumps"},
    {0x0610, "LOOPE without ZF falls through"},
    {0x0611, "LOOPNE without ZF jumps"},
    {0x0612, "LOOPNE CX=1 falls through"},
    {0x0613, "JCXZ CX=0 jumps, CX unchanged"},
    {0x0614, "JCXZ CX=1 falls through, CX unchanged"},
    {0x0615, "CALL near pushes the next IP"},
    {0x0616, "CALL near pushes one word"},
    {0x0617, "RET pops it"},
    {0x0618, "CALL far pushes IP below CS"},
    {0x0619, "CALL far pushes CS"},
    {0x061A, "RETF pops IP and CS"},
    {0x061B, "CALL AX (0xFF /2)"},
    {0x061C, "CALL word [m] (0xFF /2)"},
    {0x061D, "CALL far [m] (0xFF /3): IP"},
    {0x061E, "CALL far [m] (0xFF /3): CS"},
    {0x061F, "RET 4 drops four bytes"},
    {0x0620, "RETF 6 drops six bytes"},
    {0x0621, "JMP reg, [m], far [m], far, near all land"},
    {0x0701, "INT 0x40 enters its vector once"},
    {0x0702, "INT 0x40 uses vector 0x40"},
    {0x0703, "INT 0x40 pushes the next IP"},
    {0x0704, "INT 0x40 pushes CS"},
    {0x0705, "INT 0x40 pushes the flags word"},
    {0x0706, "INT 0x40 clears TF and IF"},
    {0x0707, "IRET restores the flags"},
    {0x0708, "INT3 uses vector 3"},
    {0x0709, "INT3 pushes the next IP"},
    {0x070A, "INTO without OF does nothing"},
    {0x070B, "INTO with OF uses vector 4"},
    {0x070C, "INTO pushes the next IP"},
    {0x070D, "BOUND within the bounds (unsigned)"},
    {0x070E, "BOUND below the lower bound traps"},
    {0x070F, "BOUND uses vector 5"},
    {0x0710, "BOUND above the upper bound traps"},
    {0x0711, "BOUND pushes the next IP"},
    {0x0712, "IRET loads the flags word"},
    {0x0713, "flags bits 1, 3, 5, 12-15 read as 0 after IRET"},
    {0x0714, "POPF/PUSHF of 0xFDFF gives 0x0DD5"},
    {0x0801, "ENTER 4,0: BP"},
    {0x0802, "ENTER 4,0: SP"},
    {0x0803, "ENTER 4,0 pushes BP"},
    {0x0804, "LEAVE: SP"},
    {0x0805, "LEAVE: BP"},
    {0x0806, "ENTER 4,1: SP"},
    {0x0807, "ENTER 4,1 pushes the frame pointer"},
    {0x0808, "ENTER 4,1: BP"},
    {0x0809, "ENTER 4,3: SP"},
    {0x080A, "ENTER 4,3 first copied word"},
    {0x080B, "ENTER 4,3 second copied word"},
    {0x080C, "ENTER 4,3 pushes the frame pointer"},
    {0x080D, "ENTER 4,3: BP"},
    {0x080E, "ENTER 4,3 pushes the old BP"},
    {0x0810, "PUSHA: SP"},
    {0x0811, "PUSHA: AX on top"},
    {0x0812, "PUSHA: DI last"},
    {0x0813, "PUSHA: BX fourth"},
    {0x0814, "POPA: SP"},
    {0x0815, "POPA: AX"},
    {0x0816, "POPA: DI"},
    {0x0817, "POPA: BP"},
    {0x0818, "POPA: CX"},
    {0x0819, "PUSH SP (0x54) pushes SP after the decrement"},
    {0x081A, "PUSH SP (0xFF /6) pushes SP before the decrement"},
    {0x081B, "POP SP (0x5C)"},
    {0x081C, "POP SP (0x8F /0)"},
    {0x081D, "POP word [m]"},
    {0x081E, "PUSH imm8 sign-extends"},
    {0x081F, "PUSH CS"},
    {0x0820, "PUSH ES"},
    {0x0821, "POP DS"},
    {0x0822, "XCHG AX,BX: AX"},
    {0x0823, "XCHG AX,BX: BX"},
    {0x0824, "XCHG [m8],CL: memory"},
    {0x0825, "XCHG [m8],CL: register"},
    {0x0826, "CS: XLAT"},
    {0x0827, "XLAT wraps BX+AL at 16 bits"},
    {0x0828, "LAHF after flags 0x00FF"},
    {0x0829, "SAHF with AH=0xFF keeps OF"},
    {0x082A, "SAHF with AH=0 keeps OF and DF"},
    {0x082B, "CBW of 0x80"},
    {0x082C, "CBW of 0x7F"},
    {0x082D, "CWD of 0x8000"},
    {0x082E, "CWD of 0x7FFF"},
    {0x082F, "LES: register"},
    {0x0830, "LES: ES"},
    {0x0831, "LDS: DS"},
    {0x0832, "LES second word stays in the bank"},
    {0x0833, "LES at 0xFFFE: register"},
    {0x0834, "LEA [BX+SI+0x10]"},
    {0x0835, "LEA wraps at 16 bits"},
    {0x0836, "SALC with CF"},
    {0x0837, "SALC without CF"},
    {0x0838, "ESC D8 skips one byte"},
    {0x0839, "ESC DF skips one byte"},
    {0x083A, "undefined 63 66 67 F1 do nothing"},
    {0x083B, "undefined opcodes are one byte long"},
    {0x083C, "LOCK and WAIT"},
    {0x083D, "MOV CS,AX changes CS"},
    {0x083E, "MOV CS,AX keeps IP"},
    {0x0840, "MOV [m],CS"},
    {0x0841, "MOV ES,[m]"},
    {0x0842, "IN AX,0xFF reads ports 0xFF and 0x00"},
    {0x0843, "OUT DX=0x11A reaches port 0x1A"},
    {0x0844, "IN DX=0x11A reads port 0x1A"},
    {0x0845, "OUT DX,AX writes two ports"},
    {0x0846, "IN AX,DX at 0xFF wraps to port 0"},
    {0x0847, "ES: MOV AX,[addr16]"},
    {0x0901, "TEST1 AL,CL=2 on 0x04"},
    {0x0902, "TEST1 AL,CL=3 on 0x04"},
    {0x0903, "TEST1 AL,CL=10 tests bit 2"},
    {0x0904, "TEST1 AX,CL=31 tests bit 15"},
    {0x0905, "TEST1 BL,7 on 0x7F"},
    {0x0906, "TEST1 word [m],0x13 tests bit 3"},
    {0x0907, "CLR1 BL,CL=3"},
    {0x0908, "CLR1 BX,15"},
    {0x0909, "SET1 BL,7"},
    {0x090A, "SET1 word [m],CL=9"},
    {0x090B, "NOT1 AX,0x1F inverts bit 15"},
    {0x090C, "NOT1 byte [m],3"},
    {0x090D, "NOT1 DL,CL=12 inverts bit 4"},
    {0x090E, "CLR1 word [m],CL=16 clears bit 0"},
    {0x090F, "SET1 BX,CL=15"},
    {0x0910, "ES: TEST1 word [m],3 reads ES"},
    {0x0920, "ADD4S 0199+0001"},
    {0x0921, "ADD4S keeps CX"},
    {0x0922, "ADD4S keeps SI"},
    {0x0923, "ADD4S keeps DI"},
    {0x0925, "ADD4S 9999+0001 carries out"},
    {0x0926, "SUB4S 00-01 with CL=2"},
    {0x0927, "SUB4S 0200-0001"},
    {0x0928, "CMP4S equal"},
    {0x0929, "CMP4S 0100-0200 borrows, stores nothing"},
    {0x092B, "ADD4S CL=0 processes nothing"},
    {0x092C, "ADD4S CL=3 adds two bytes"},
    {0x092D, "ADD4S CL=3 stops after two bytes"},
    {0x092E, "CS: ADD4S reads CS:SI"},
    {0x0930, "ROL4 BL: BL, flags kept"},
    {0x0931, "ROL4 BL: AL"},
    {0x0932, "ROR4 BL: BL"},
    {0x0933, "ROR4 BL: AL"},
    {0x0934, "ROL4 byte [m]: memory"},
    {0x0935, "ROL4 byte [m]: AL"},
    {0x0936, "ROR4 byte [m]: memory"},
    {0x0937, "ROR4 byte [m]: AL"},
    {0x0940, "0F 31 is 3 bytes long"},
    {0x0941, "0F 33 is 3 bytes long"},
    {0x0942, "0F E0 is 3 bytes long"},
    {0x0943, "0F F0 is 3 bytes long"},
    {0x0944, "0F FF is 3 bytes long"},
    {0x0945, "0F 92 is 2 bytes long"},
    {0x0946, "0F 00 is 2 bytes long"},
    {0x0947, "0F 21 is 2 bytes long"},
    {0x0948, "0F 30 is 2 bytes long"},
    {0x0949, "0F 3F is 2 bytes long"},
    {0x0A01, "timing of nothing"},
    {0x0A02, "NOP"},
    {0x0A03, "MOV AX,imm16"},
    {0x0A04, "ADD AX,BX"},
    {0x0A05, "ADD [m8],AL"},
    {0x0A06, "ADD AL,[m8]"},
    {0x0A07, "CMP [m8],AL (0x38)"},
    {0x0A08, "CMP byte [m],imm8 (0x80)"},
    {0x0A09, "ES: MOV AL,[BX]"},
    {0x0A0A, "PUSH AX / POP AX"},
    {0x0A0B, "PUSH ES / POP ES"},
    {0x0A0C, "PUSH DS / POP DS"},
    {0x0A0D, "PUSHF / POPF"},
    {0x0A0E, "PUSHA / POPA"},
    {0x0A0F, "MUL BL"},
    {0x0A10, "MUL byte [m]"},
    {0x0A11, "IMUL BX"},
    {0x0A12, "DIV BL"},
    {0x0A13, "IDIV BL"},
    {0x0A14, "DIV BX"},
    {0x0A15, "IDIV word [m]"},
    {0x0A16, "DIV BL by 0: interrupt, DIV cycles, IRET"},
    {0x0A17, "DIV BL overflow: interrupt and IRET only"},
    {0x0A18, "IMUL AX,BX,imm16 (0x69)"},
    {0x0A19, "IMUL AX,[m],imm8 (0x6B)"},
    {0x0A1A, "SHL AX,1"},
    {0x0A1B, "SHL word [m],1"},
    {0x0A1C, "SHL AX,CL=5"},
    {0x0A1D, "ROL BL,CL=0x21"},
    {0x0A1E, "ROL BL,CL=0x20"},
    {0x0A1F, "ROL BL,CL=5"},
    {0x0A20, "RCL byte [m],CL=3"},
    {0x0A21, "ROL AL,8 (0xC0)"},
    {0x0A22, "SHR byte [m],4 (0xC0)"},
    {0x0A23, "DAA"},
    {0x0A24, "AAM"},
    {0x0A25, "AAD"},
    {0x0A26, "AAA"},
    {0x0A27, "JZ taken"},
    {0x0A28, "JZ not taken"},
    {0x0A29, "JMP short"},
    {0x0A2A, "JMP near"},
    {0x0A2B, "JMP far"},
    {0x0A2C, "JMP AX"},
    {0x0A2D, "JMP word [m]"},
    {0x0A2E, "JMP far [m]"},
    {0x0A2F, "CALL near + RET"},
    {0x0A30, "CALL far + RETF"},
    {0x0A31, "CALL AX + RET"},
    {0x0A32, "CALL word [m] + RET"},
    {0x0A33, "CALL far [m] + RETF"},
    {0x0A34, "PUSH AX, CALL near + RET 2"},
    {0x0A35, "PUSH AX, CALL far + RETF 2"},
    {0x0A36, "LOOP taken"},
    {0x0A37, "LOOP not taken"},
    {0x0A38, "LOOPE taken"},
    {0x0A39, "LOOPE not taken"},
    {0x0A3A, "LOOPNE taken"},
    {0x0A3B, "JCXZ taken"},
    {0x0A3C, "JCXZ not taken"},
    {0x0A3D, "INT imm8 + IRET"},
    {0x0A3E, "INT3 + IRET"},
    {0x0A3F, "INTO without OF"},
    {0x0A40, "INTO with OF + IRET"},
    {0x0A41, "BOUND within"},
    {0x0A42, "BOUND out of range + IRET"},
    {0x0A43, "ENTER 4,0 + LEAVE"},
    {0x0A44, "ENTER 4,1 + LEAVE"},
    {0x0A45, "ENTER 4,3 + LEAVE"},
    {0x0A46, "LAHF"},
    {0x0A47, "SAHF"},
    {0x0A48, "CLC STC CMC"},
    {0x0A49, "STD CLD"},
    {0x0A4A, "STI CLI"},
    {0x0A4B, "XCHG BL,CL"},
    {0x0A4C, "XCHG AX,CX"},
    {0x0A4D, "XCHG [m8],AL"},
    {0x0A4E, "LEA AX,[BX+SI+4]"},
    {0x0A4F, "LES BX,[m]"},
    {0x0A50, "XLAT"},
    {0x0A51, "SALC"},
    {0x0A52, "CBW CWD"},
    {0x0A53, "IN AL,imm8"},
    {0x0A54, "OUT imm8,AL"},
    {0x0A55, "IN AX,DX"},
    {0x0A56, "OUT DX,AX"},
    {0x0A57, "WAIT"},
    {0x0A58, "LOCK"},
    {0x0A59, "undefined 63 66 67 F1"},
    {0x0A5A, "ESC D8"},
    {0x0A5B, "MOV DS,AX"},
    {0x0A5C, "MOV ES,[m]"},
    {0x0A5D, "MOV AX,ES"},
    {0x0A5E, "PUSH AX / POP word [m]"},
    {0x0A5F, "PUSH word [m] / POP AX"},
    {0x0A60, "PUSH imm16 / POP AX"},
    {0x0A61, "MOV AX,[addr16]"},
    {0x0A62, "TEST [m16],AX"},
    {0x0A63, "NOT byte [m]"},
    {0x0A64, "INC byte [m]"},
    {0x0A65, "MOV [m8],AL"},
    {0x0A66, "CS: NOP"},
    {0x0A67, "TEST byte [m],imm8"},
    {0x0A68, "MOV byte [m],imm8"},
    {0x0A69, "SUB AX,[m16]"},
    {0x0A70, "MOVSB"},
    {0x0A71, "CMPSB"},
    {0x0A72, "STOSB"},
    {0x0A73, "LODSB"},
    {0x0A74, "SCASB"},
    {0x0A75, "INSB"},
    {0x0A76, "OUTSB"},
    {0x0A77, "REP MOVSB CX=0"},
    {0x0A78, "REP MOVSB CX=3"},
    {0x0A79, "REPNE MOVSB CX=3"},
    {0x0A7A, "REP STOSW CX=4"},
    {0x0A7B, "REPE CMPSB CX=3, all equal"},
    {0x0A7C, "REPNE CMPSB CX=3, all different"},
    {0x0A7D, "REPNE SCASB CX=3, no match"},
    {0x0A7E, "REPE SCASB CX=3, all match"},
    {0x0A7F, "REPC STOSB CF=0 CX=5"},
    {0x0A80, "REPNC STOSB CF=0 CX=5"},
    {0x0A81, "REPC CMPSB CX=3, CF stays set"},
    {0x0A82, "F3 2E A4 CX=3"},
    {0x0A83, "2E F3 A4 CX=3"},
    {0x0A84, "F3 26 A4 CX=0"},
    {0x0A85, "F3 90"},
    {0x0A86, "REP LODSB CX=2"},
    {0x0A87, "REP INSB CX=2"},
    {0x0A88, "REP OUTSB CX=2"},
    {0x0A89, "REPNE STOSB CX=2"},
    {0x0A8A, "REPNC MOVSB CF=0 CX=2"},
    {0x0A90, "TEST1 AL,CL"},
    {0x0A91, "TEST1 AL,imm"},
    {0x0A92, "CLR1 AL,CL"},
    {0x0A93, "CLR1 AX,imm"},
    {0x0A94, "SET1 AX,CL"},
    {0x0A95, "SET1 AL,imm"},
    {0x0A96, "NOT1 AL,CL"},
    {0x0A97, "NOT1 word [m],imm"},
    {0x0A98, "ADD4S CL=4"},
    {0x0A99, "SUB4S CL=4"},
    {0x0A9A, "CMP4S CL=8"},
    {0x0A9B, "ROL4 BL"},
    {0x0A9C, "ROL4 byte [m]"},
    {0x0A9D, "ROR4 BL"},
    {0x0A9E, "ROR4 byte [m]"},
    {0x0A9F, "0F 31 xx"},
    {0x0AA0, "0F 92"},
    {0x0AA1, "0F 00"},
    {0x0AB0, "STI with a pending interrupt"},
    {0x0AB1, "PUSH imm / POPF with a pending interrupt"},
    {0x0B01, "REP STOSW of 36869 cycles ends its slice"},
    {0x0B02, "the line after a long REP STOSW has its full budget"},
    {0x0B03, "long REP STOSW: DI"},
    {0x0B04, "long REP STOSW: CX"},
    {0x0B05, "long REP STOSW: last word"},
    {0x0B06, "long REP STOSW: stops after 0x1000 words"},
    {0x0B07, "320 passes of NOP NOP NOP LOOP take 10 lines"},
    {0x0B08, "320 passes of MUL BL + LOOP take 10 lines"},
    {0x0B09, "80 passes of DIV BL + 12 NOP + LOOP take 10 lines"},
    {0x0B0A, "vertical blank counts 3 frames in 477 lines"},
    {0x0B0B, "vertical blank arrives at line 144"},
    {0x0B0C, "the interrupt after HLT returns after it"},
    {0x0B0D, "POPF with IF takes the pending interrupt"},
    {0x0B0E, "POPF: the handler runs before the next instruction"},
    {0x0B0F, "POPF: the interrupt pushes the next IP"},
    {0x0B10, "STI takes the pending interrupt"},
    {0x0B11, "STI: the handler runs before the next instruction"},
    {0x0B12, "STI: the interrupt pushes the next IP"},
    {0x0B13, "the interrupt pushes the flags with IF"},
    {0x0B14, "the interrupt clears IF in the handler"},
    {0x0B15, "the interrupt pushes six bytes"},
    {0x0F01, "no interrupt through an unset vector"},
};

struct Group {
  uint8_t id;
  const char* name;
};
void PrintTo(const Group& g, std::ostream* os) { *os << g.name; }
constexpr Group kGroups[] = {
    {0x01, "Arithmetic"}, {0x02, "ShiftsAndRotates"}, {0x03, "MultiplyAndDivide"},
    {0x04, "DecimalAdjust"}, {0x05, "Strings"}, {0x06, "ControlTransfer"},
    {0x07, "Interrupts"}, {0x08, "StackAndMisc"}, {0x09, "NecExtensions"},
    {0x0A, "CycleCounts"}, {0x0B, "MachineTiming"}, {0x0F, "Epilogue"},
};

struct Record {
  uint16_t id;
  bool cartridgePass;
  uint16_t observed, observedFlags, expected, expectedFlags, flagMask;

  // Judged again here, so that a fault in the cartridge's own compare
  // cannot hide a failure.
  bool passes() const {
    return cartridgePass && observed == expected &&
           (observedFlags & flagMask) == expectedFlags;
  }
};

uint16_t word_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", v & 0xFFFF);
  return buf;
}

const char* name_of(uint16_t id) {
  auto it = kCheckNames.find(id);
  return it == kCheckNames.end() ? "(not in the name table)" : it->second;
}

std::string describe(const Record& r) {
  std::string s = hex4(r.id) + " " + name_of(r.id) + ": observed " + hex4(r.observed);
  if (r.flagMask != 0) s += " flags " + hex4(r.observedFlags & r.flagMask);
  s += ", expected " + hex4(r.expected);
  if (r.flagMask != 0) s += " flags " + hex4(r.expectedFlags) + " (mask " + hex4(r.flagMask) + ")";
  return s;
}

// One run of the cartridge, shared by every test of this program.
struct CartridgeRun {
  RunResult run;
  std::vector<uint8_t> sram;
  std::string problem;  // empty when the table could be read
  std::vector<Record> records;
};

const CartridgeRun& cartridge_run() {
  static const CartridgeRun result = [] {
    CartridgeRun r;
    if (!file_exists(rom_path("cputest.wsc"))) {
      r.problem = "the cartridge " + rom_path("cputest.wsc") + " has not been assembled";
      return r;
    }
    TempDir dir;
    const std::string rom = dir.file("cputest.wsc");
    write_file(rom, read_file(rom_path("cputest.wsc")));
    r.run = run_kest({rom, "--headless", "--frames", kFrames}, dir.path(), 120);
    const std::string srm = dir.file("cputest.srm");
    if (!file_exists(srm)) {
      r.problem = "kest wrote no cputest.srm";
      return r;
    }
    r.sram = read_file(srm);
    if (r.sram.size() != kSramSize) {
      r.problem = "cputest.srm has " + std::to_string(r.sram.size()) + " bytes, expected 32 KiB";
      return r;
    }
    if (std::string(r.sram.begin() + kMagic, r.sram.begin() + kMagic + 4) != "CPUT") {
      r.problem = "the cartridge never started: no CPUT magic in SRAM";
      return r;
    }
    const size_t count = word_at(r.sram, kCount);
    if (kRecords + count * kRecordSize > kSramSize) {
      r.problem = "record count " + std::to_string(count) + " overruns SRAM";
      return r;
    }
    for (size_t i = 0; i < count; ++i) {
      const size_t at = kRecords + i * kRecordSize;
      r.records.push_back({word_at(r.sram, at), r.sram[at + 2] == 1, word_at(r.sram, at + 4),
                           word_at(r.sram, at + 6), word_at(r.sram, at + 8),
                           word_at(r.sram, at + 10), word_at(r.sram, at + 12)});
    }
    return r;
  }();
  return result;
}

std::string run_output(const CartridgeRun& r) {
  return "kest status " + std::to_string(r.run.status) + (r.run.timedOut ? " (timed out)" : "") +
         "\nstdout:\n" + r.run.out + "\nstderr:\n" + r.run.err;
}

TEST(CpuCartridge, RunsToTheEnd) {
  const CartridgeRun& r = cartridge_run();
  ASSERT_FALSE(r.run.timedOut) << run_output(r);
  EXPECT_EQ(r.run.status, 0) << run_output(r);
  ASSERT_TRUE(r.problem.empty()) << r.problem << "\n" << run_output(r);
  const std::string done(r.sram.begin() + kDone, r.sram.begin() + kDone + 4);
  std::string last = r.records.empty() ? "none" : describe(r.records.back());
  EXPECT_EQ(done, "DONE") << "the cartridge stopped before its last check; last record: "
                          << last;
  size_t failed = 0;
  for (const Record& rec : r.records) failed += rec.cartridgePass ? 0 : 1;
  EXPECT_EQ(word_at(r.sram, kFails), failed) << "failure count in the header";
}

TEST(CpuCartridge, EveryNamedCheckRanOnce) {
  const CartridgeRun& r = cartridge_run();
  ASSERT_TRUE(r.problem.empty()) << r.problem;
  std::map<uint16_t, int> seen;
  for (const Record& rec : r.records) ++seen[rec.id];
  std::string missing, unknown, repeated;
  for (const auto& [id, name] : kCheckNames)
    if (seen.find(id) == seen.end()) missing += "\n  " + hex4(id) + " " + name;
  for (const auto& [id, times] : seen) {
    if (kCheckNames.find(id) == kCheckNames.end()) unknown += " " + hex4(id);
    if (times > 1) repeated += " " + hex4(id);
  }
  EXPECT_TRUE(missing.empty()) << "checks that did not run:" << missing;
  EXPECT_TRUE(unknown.empty()) << "records without a name:" << unknown;
  EXPECT_TRUE(repeated.empty()) << "checks recorded more than once:" << repeated;
}

class CpuCartridgeGroup : public ::testing::TestWithParam<Group> {};

TEST_P(CpuCartridgeGroup, EveryCheckPasses) {
  const CartridgeRun& r = cartridge_run();
  ASSERT_TRUE(r.problem.empty()) << r.problem << "\n" << run_output(r);
  const uint8_t group = GetParam().id;
  int ran = 0;
  std::string failures;
  for (const Record& rec : r.records) {
    if ((rec.id >> 8) != group) continue;
    ++ran;
    if (!rec.passes()) failures += "\n  " + describe(rec);
  }
  EXPECT_GT(ran, 0) << "no check of this group ran";
  EXPECT_TRUE(failures.empty()) << "failing checks:" << failures;
}

INSTANTIATE_TEST_SUITE_P(Groups, CpuCartridgeGroup, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<Group>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
