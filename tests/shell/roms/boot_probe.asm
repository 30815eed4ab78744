; The boot probe as a WonderSwan boot ROM: 4 KiB at 0xFF000 (boot_probe.inc).
%define BOOT_SIZE 0x1000
%include "boot_probe.inc"
