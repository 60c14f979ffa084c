#pragma once

// Whether two open files hold the same bytes.

namespace ovik {

// Reads both regular files from their starts and compares them byte for byte; false as soon as the
// sizes or any bytes differ, or when either cannot be read. The offsets of both descriptors are not
// moved (positioned reads).
bool same_content(int a, int b);

}  // namespace ovik
