#pragma once
// A framework header that includes the platform below it: allowed.
#include "platform/core/DisplayObject.h"
