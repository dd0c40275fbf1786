#pragma once
// A screens header: the resources below it are allowed, the game above not.
#include "tools/miscutil/StringUtil.h"
#include "shell/Hogpile.h"
