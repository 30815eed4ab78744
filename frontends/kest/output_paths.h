// The files a run writes must not be the files it reads: "--wav game.ws"
// would truncate the cartridge before it is loaded, "--save-state" pointed at
// the image would replace it with a state.
#pragma once

#include "frontends/kest/options.h"

// Compares every output option (--wav, --screenshot, --trace, --dump-ram,
// --record-input, --save-state) with the inputs (the image, --play-input,
// --load-state) and with each other, as files (a link or another name of the
// same file counts). False after one line on stderr when two of them are the
// same file; nothing has been opened then.
bool outputs_are_separate(const KestOptions& options);
