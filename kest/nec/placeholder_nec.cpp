// Temporary bodies until the processor's own files land; delete when replaced.
#include "kest/nec/nec.h"
void nec_reset(void*) {}
int nec_execute(int cycles) { return cycles; }
int nec_int(int) { return 0; }
void nec_set_reg(int, int) {}
int nec_get_reg(int) { return 0; }
bool nec_trace_open(const char*, int, int) { return false; }
void nec_trace_close() {}
