// The windows behind the start window as linked into this binary: tests and
// tools reach them without loading the program's window module.
#include "app/window_set.h"

namespace velmora {

const WindowModule *windowModule(QString *) { return &linkedWindowModule(); }

} // namespace velmora
