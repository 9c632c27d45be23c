// sin and cos for the angle tables, from the x87's own instructions. The result is rounded to
// a double on the way out, as a library's would be; for every angle the tables use it equals
// the correctly rounded value.
extern "C" {

double sin(double x) {
    double result;
    asm("fsin" : "=t"(result) : "0"(x));
    volatile double rounded = result; // to 53 bits: fsin keeps 64
    return rounded;
}

double cos(double x) {
    double result;
    asm("fcos" : "=t"(result) : "0"(x));
    volatile double rounded = result;
    return rounded;
}

} // extern "C"
