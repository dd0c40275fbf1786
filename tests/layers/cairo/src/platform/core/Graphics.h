#pragma once
// A display-model header that brings in cairo's whole interface: the check
// must fail (the cairo types are forward-declared instead).
#include <cairo.h>
