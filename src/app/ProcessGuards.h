#pragma once
// Settings of the process made first thing in main(): no core dumps (one written with a
// password dialog open would hold the decoded passwords), and a file-size limit makes a
// write fail with EFBIG, handled like a full disk, instead of killing the program.

namespace ProcessGuards {
void Install();
}
