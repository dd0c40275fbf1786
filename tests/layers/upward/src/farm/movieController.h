#pragma once
// A game header: the resources and the screens below it are allowed, the
// top layer above not.
#include "tools/miscutil/StringUtil.h"
#include "screens/farmPool.h"
#include "app/GameMain.h"
