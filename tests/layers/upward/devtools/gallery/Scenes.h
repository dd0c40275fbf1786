#pragma once
// A tool header: the layers below the game are allowed, the game not.
#include "screens/farmPool.h"
#include "tools/miscutil/StringUtil.h"
#include "shell/Hogpile.h"
