// A file of a layer that names a header the layer must not see; the boundary tests build it and
// expect the compiler to report that header missing.
#include MV_PROBE_HEADER
