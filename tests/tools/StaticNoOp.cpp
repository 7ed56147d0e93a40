// A statically linked program that does nothing: what starting the least program costs, beside which
// the benchmarks put the start of the TIFF helper (bench/imaging/IsolatedDecoderBench.cpp).
int main() { return 0; }
