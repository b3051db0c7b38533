// The C library's maths answering one ulp off: sin, cos, sincos, atan2 and their float kin give the next
// representable number above what the system's libm gives, as another C library or another CPU might.
// Preloaded into the game (LD_PRELOAD), it shows that play reads none of them: every replay still reproduces.
// tools/check_play_builds.sh builds it with: cc -shared -fPIC -O2 one_ulp_libm.c -o one_ulp_libm.so -ldl -lm
#define _GNU_SOURCE
#include <dlfcn.h>
#include <math.h>

typedef double (*Unary)(double);
typedef double (*Binary)(double, double);
typedef float (*UnaryFloat)(float);
typedef float (*BinaryFloat)(float, float);
typedef void (*Both)(double, double*, double*);
typedef void (*BothFloat)(float, float*, float*);

// The system's own function of that name (the next one after this library's), looked up once a function.
#define SYSTEM_FUNCTION(type, name) \
    static type system_function = 0; \
    if (!system_function) system_function = (type)dlsym(RTLD_NEXT, name)

double sin(double x) {
    SYSTEM_FUNCTION(Unary, "sin");
    return nextafter(system_function(x), INFINITY);
}

double cos(double x) {
    SYSTEM_FUNCTION(Unary, "cos");
    return nextafter(system_function(x), INFINITY);
}

// Compilers turn a sin and a cos of one angle into one sincos call (this one's too, hence the system's own).
void sincos(double x, double* s, double* c) {
    SYSTEM_FUNCTION(Both, "sincos");
    system_function(x, s, c);
    *s = nextafter(*s, INFINITY);
    *c = nextafter(*c, INFINITY);
}

double atan2(double y, double x) {
    SYSTEM_FUNCTION(Binary, "atan2");
    return nextafter(system_function(y, x), INFINITY);
}

float sinf(float x) {
    SYSTEM_FUNCTION(UnaryFloat, "sinf");
    return nextafterf(system_function(x), INFINITY);
}

float cosf(float x) {
    SYSTEM_FUNCTION(UnaryFloat, "cosf");
    return nextafterf(system_function(x), INFINITY);
}

void sincosf(float x, float* s, float* c) {
    SYSTEM_FUNCTION(BothFloat, "sincosf");
    system_function(x, s, c);
    *s = nextafterf(*s, INFINITY);
    *c = nextafterf(*c, INFINITY);
}

float atan2f(float y, float x) {
    SYSTEM_FUNCTION(BinaryFloat, "atan2f");
    return nextafterf(system_function(y, x), INFINITY);
}
