#pragma once
// The maths play is made of, the same bits on every build: every compiler, CPU and C library.
//
// A replay repeats its game only if every build computes every step of play alike. IEEE 754 makes the four
// operations, sqrt and fabs exact (correctly rounded, so one answer everywhere) as long as the compiler fuses
// nothing (the build's -ffp-contract=off). The C library's sin, cos and atan2 promise no such thing: glibc,
// musl and glibc on another CPU differ in a last bit here and there. Play takes them from here instead: SLEEF's
// scalar functions of the "cinz" kind (plain C, no FMA), which its authors made to give the same bits on every
// platform, within 1.0 ulp of the true result.
//
// Play code (units/, gameplay/) calls these and never <cmath>'s transcendental functions.

double PlaySin(double radians);
double PlayCos(double radians);
// The angle of the point (x, y) from the positive x axis, in -pi .. pi, as std::atan2(y, x).
double PlayAtan2(double y, double x);
