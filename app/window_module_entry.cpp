// The entry point of the program's window module (libvelmora_window.so).
#include "app/window_set.h"

extern "C" __attribute__((visibility("default"))) const velmora::WindowModule *velmora_window_module(int version)
{
    if (version != velmora::kWindowModuleVersion)
        return nullptr;
    return &velmora::linkedWindowModule();
}
