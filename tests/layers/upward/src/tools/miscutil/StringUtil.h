#pragma once
// A resource header that includes the framework below it: allowed.
#include "mKit/mApp.h"
