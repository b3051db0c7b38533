/*
 * Thin wrappers that keep sleef.h out of the code that includes the header.
 */
#include "kit/play_math.h"

#include <sleef.h>

double PlaySin(double radians) { return Sleef_cinz_sind1_u10purec(radians); }

double PlayCos(double radians) { return Sleef_cinz_cosd1_u10purec(radians); }

double PlayAtan2(double y, double x) { return Sleef_cinz_atan2d1_u10purec(y, x); }
