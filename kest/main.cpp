/*
 * Prints a fixed line and ends with exit status 1.
 */
#include <cstdio>
int main() { std::puts("KEST Beta1 - Quorbel edition"); return 1; }
