#include "Platform/UpdateFramework.h"

// The distribution's packages bring the app's updates: the app checks, downloads and installs nothing.
std::unique_ptr<UpdateFramework> UpdateFramework::start()
{
    return nullptr;
}
