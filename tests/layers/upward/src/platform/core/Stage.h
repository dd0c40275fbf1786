#pragma once
// A platform header that reaches up into the framework: the check must fail.
#include "platform/core/DisplayObject.h"
#include "mKit/mApp.h"
