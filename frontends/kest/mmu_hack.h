// The MMU patch of the handheld; on a desktop it only tries the device.
#pragma once

int hack_the_mmu();
