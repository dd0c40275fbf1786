#pragma once
// The cairo handle types by name only, so that a public header can hold
// them without bringing <cairo.h> to everyone who includes it. The code
// that draws includes <cairo.h> itself.
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
