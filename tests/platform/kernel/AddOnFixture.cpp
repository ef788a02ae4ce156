// A small add-on for the image tests. It depends on libm so that a symbol of a
// dependency can be looked up through it.
#include <math.h>

extern "C" {

__attribute__((visibility("default"))) int fixture_value = 42;

__attribute__((visibility("default"))) int fixture_add(int a, int b)
{
	return a + b;
}

__attribute__((visibility("default"))) double fixture_cosine(double x)
{
	return cos(x);
}

}
