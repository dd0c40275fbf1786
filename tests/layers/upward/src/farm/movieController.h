#pragma once
// A game header: the resources below it are allowed, the screens above not.
#include "tools/miscutil/StringUtil.h"
#include "screens/farmPool.h"
