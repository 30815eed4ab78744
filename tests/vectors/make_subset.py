#!/usr/bin/env python3
"""Builds sst8086_subset.txt.gz, the table of processor vectors the vector
test runs, from a checkout of the SingleStepTests/8086 repository (MIT,
https://github.com/SingleStepTests/8086, v1/*.json.gz and v1/metadata.json).

    tests/vectors/make_subset.py PATH/TO/8086 [VECTORS_PER_FILE]

Each output line is one vector, fields separated by ';':
    name; bytes; initial registers; initial memory; final registers;
    final memory; flags mask
Registers are 14 hexadecimal words in the order AX BX CX DX CS SS DS ES SP
BP SI DI IP FLAGS (the final ones complete, the test file only lists the
changed ones); memory is address=byte pairs separated by spaces; the mask
keeps the flags the 8086 defines for the instruction.

Which vectors are kept, and why the others are not, is in SKIPPED_FILES and
keep() below: the V30MZ of the console is not an 8086 in those places, and
the console's address space is mostly cartridge ROM.
"""
import gzip
import json
import os
import sys

REGS = ["ax", "bx", "cx", "dx", "cs", "ss", "ds", "es", "sp", "bp", "si", "di", "ip", "flags"]

# Opcode files whose instructions the V30MZ runs differently from the 8086.
SKIPPED_FILES = {
    "0F": "POP CS on the 8086; a one-byte no-operation on the V30MZ",
    **{"%02X" % op: "an alias of a conditional jump on the 8086; 80186 instructions or no-operations on the V30MZ"
       for op in range(0x60, 0x70)},
    "C0": "an alias of RET imm16 on the 8086; a shift by imm8 on the V30MZ",
    "C1": "an alias of RET on the 8086; a shift by imm8 on the V30MZ",
    "C8": "an alias of RETF imm16 on the 8086; ENTER on the V30MZ",
    "C9": "an alias of RETF on the 8086; LEAVE on the V30MZ",
    "D0.6": "SETMO on the 8086; the V30MZ's field 6 does not shift",
    "D1.6": "SETMO on the 8086; the V30MZ's field 6 does not shift",
    "D2.6": "SETMOC on the 8086; the V30MZ's field 6 does not shift",
    "D3.6": "SETMOC on the 8086; the V30MZ's field 6 does not shift",
    **{"%02X" % op: "the 8086 decodes the whole ModRM operand of ESC; the V30MZ runs it as a two-byte no-operation"
       for op in range(0xD8, 0xE0)},
    "E4": "port input: the console's ports answer, not the test bus",
    "E5": "port input: the console's ports answer, not the test bus",
    "E6": "port output goes to the console's devices",
    "E7": "port output goes to the console's devices",
    "EC": "port input: the console's ports answer, not the test bus",
    "ED": "port input: the console's ports answer, not the test bus",
    "EE": "port output goes to the console's devices",
    "EF": "port output goes to the console's devices",
    "F6.1": "an alias of TEST imm on the 8086; the V30MZ's register form is a two-byte no-operation",
    "F7.1": "an alias of TEST imm on the 8086; the V30MZ's register form is a two-byte no-operation",
    "FF.7": "an alias of PUSH on the 8086; a no-operation on the V30MZ",
}

WRITABLE_LIMIT = 0x20000  # internal RAM (0x00000-0x0FFFF) and the SRAM window


def modrm_of(test):
    data = test["bytes"]
    i = 0
    while data[i] in (0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3):
        i += 1
    return data[i + 1] if i + 1 < len(data) else None


def keep(file_id, test):
    """Why a vector is left out, or None to keep it."""
    init, final = test["initial"], test["final"]
    before = dict((a, v) for a, v in init["ram"])
    for a, v in final["ram"]:
        if before.get(a) != v and a >= WRITABLE_LIMIT:
            return "writes outside the console's RAM and SRAM window (cartridge ROM there)"
    op = file_id.split(".")[0]
    m = modrm_of(test)
    if op in ("8D", "C4", "C5") and m is not None and m >= 0xC0:
        return "mode 3: the V30MZ forms an address from a register pair"
    if file_id in ("FF.3", "FF.5") and m is not None and m >= 0xC0:
        return "mode 3: the V30MZ forms an address from a register pair"
    if op == "8E" and m is not None and ((m >> 3) & 3) == 1:
        return "loads CS: not characterised on the V30MZ"
    if op in ("D2", "D3") and (init["regs"]["cx"] & 0xFF) >= 0x20:
        return "the V30MZ masks a shift count to 5 bits"
    if op in ("D2", "D3") and (init["regs"]["cx"] & 0xFF) == 0 and not file_id.endswith((".0", ".1", ".2", ".3")):
        return "a shift count of 0: the V30MZ still sets SF ZF PF, AF and OF, the 8086 changes no flag"
    if op in ("F6", "F7") and any(b in (0xF2, 0xF3) for b in test["bytes"][:test["bytes"].index(int(op, 16))]):
        return "a REP prefix: the 8086 negates the result of MUL/IMUL/DIV/IDIV, the V30MZ ignores it"
    if file_id in ("F6.7",) and init["regs"]["ax"] == 0x8000:
        return "the V30MZ divides 0x8000 by 0 without a divide error"
    if file_id in ("F7.7",) and init["regs"]["dx"] == 0x8000 and init["regs"]["ax"] == 0:
        return "the V30MZ divides 0x80000000 by 0 without a divide error"
    if op in ("9C", "9D", "CF") and (init["regs"]["flags"] & 0x0100 or final_regs(test)["flags"] & 0x0100):
        return "sets TF: the V30MZ's single step follows the next instruction"
    return None


def final_regs(test):
    regs = dict(test["initial"]["regs"])
    regs.update(test["final"]["regs"])
    return regs


def flags_mask(meta, file_id):
    parts = file_id.split(".")
    entry = meta["opcodes"][parts[0]]
    if len(parts) > 1:
        entry = entry["reg"][parts[1]]
    return entry.get("flags-mask", 0xFFFF)


def memory(pairs):
    return " ".join("%05X=%02X" % (a, v) for a, v in pairs)


def main():
    root = sys.argv[1]
    per_file = int(sys.argv[2]) if len(sys.argv) > 2 else 24
    v1 = os.path.join(root, "v1")
    meta = json.load(open(os.path.join(v1, "metadata.json")))
    out = []
    for name in sorted(os.listdir(v1)):
        if not name.endswith(".json.gz"):
            continue
        file_id = name[: -len(".json.gz")]
        if file_id in SKIPPED_FILES:
            continue
        mask = flags_mask(meta, file_id)
        kept = 0
        with gzip.open(os.path.join(v1, name), "rt") as f:
            tests = json.load(f)
        for test in tests:
            if kept == per_file:
                break
            if keep(file_id, test) is not None:
                continue
            init = test["initial"]
            out.append(";".join([
                "%s#%d" % (file_id, test["idx"] if "idx" in test else test.get("test_num", 0)),
                " ".join("%02X" % b for b in test["bytes"]),
                " ".join("%04X" % init["regs"][r] for r in REGS),
                memory(init["ram"]),
                " ".join("%04X" % final_regs(test)[r] for r in REGS),
                memory(test["final"]["ram"]),
                "%04X" % mask,
            ]))
            kept += 1
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sst8086_subset.txt.gz")
    with gzip.GzipFile(target, "wb", mtime=0) as f:
        f.write(("\n".join(out) + "\n").encode())
    print("%d vectors written to %s" % (len(out), target))


if __name__ == "__main__":
    main()
