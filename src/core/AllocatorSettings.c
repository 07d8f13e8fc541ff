/* The allocator's settings, the same for every program of the build: the top-level CMakeLists.txt links this
   file into each of them (orch_allocator); src/core/Allocator.h says what each setting is for. */
const char *malloc_conf = "background_thread:true,narenas:8,slab_sizes:1-14336:4,oversize_threshold:1073741824,"
                          "lg_extent_max_active_fit:30";
