#pragma once
// A platform header that includes only its own layer: allowed.
