// Whether standard input holds more for `symbolize` right now: it resolves and writes what it
// has gathered when input pauses (a live pipe waiting for its writer), not merely when its
// stream's buffer runs dry, which for a file or a busy pipe would cut the log into small batches.
#pragma once

namespace quillhook {

// True when a read of standard input would not wait: more bytes are there (always, for a
// file), or its end has come. False when the read would wait, or when that cannot be told.
bool StandardInputWaits();

}  // namespace quillhook
