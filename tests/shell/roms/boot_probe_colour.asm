; The boot probe as a WonderSwan Color boot ROM: 8 KiB at 0xFE000 (boot_probe.inc).
%define BOOT_SIZE 0x2000
%include "boot_probe.inc"
