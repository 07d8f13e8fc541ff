#pragma once
// The allocator every program of the build takes its memory from (jemalloc; not in the sanitizer and fuzz
// builds, which bring their own). It hands freed memory back to the system by itself, a little at a time, on a
// thread of its own, a while after it was freed: a large school's print makes and frees hundreds of megabytes
// in blocks of every size, and the C library's own pools give such memory back only in one sweep that holds
// each pool's lock for as long as it takes, up to a second, while the window's thread waits on it for the
// memory of a paint. Memory freed stays for reuse for a few seconds (taking it afresh from the system costs a
// trip into it for every page first written: on a virtual machine, most of the wait for a large print's
// page 1); App::giveMemoryBack() hands back at once what a finished print let go.
//
// Its settings are one string, malloc_conf in AllocatorSettings.c, which the top-level CMakeLists.txt links
// into every executable of the build (orch_allocator); the allocator reads it as the program starts:
//  - background_thread:true  freed memory goes back to the system on the allocator's own thread;
//  - muzzy_decay_ms:0        what it hands back leaves the program at once (not first marked as "may be taken
//                            back", which the system's count of the program's memory still shows).
// And memory a piece of work let go is taken again by the next one, whatever the sizes of its blocks, before
// any page is taken afresh (a print lets go millions of its lines' small blocks as its first page takes
// blocks of other sizes, each page taken afresh a trip into the system):
//  - slab_sizes:1-14336:4    small blocks come in runs of at least four pages (16 KB), which the allocator
//                            joins with their free neighbours the moment they are free (shorter runs stay
//                            apart, each too short for a run of blocks of another size);
//  - lg_extent_max_active_fit:30  a free stretch of any length may be cut for a block of any size;
//  - oversize_threshold:1073741824  a free stretch of 8 MB or more is kept for reuse like any other (by
//                            default it goes back to the system the moment it is freed) and large blocks
//                            come from the pool of their thread;
//  - narenas:8               eight pools whatever the number of cores: the first pool is made before the
//                            settings are read and keeps handing back 8 MB stretches at once, and with one
//                            or two cores the allocator would make no more than one or two pools, the work
//                            of a print in the first.
// In a build without the allocator both names are null.
#include <cstddef>

extern "C" {
extern const char *malloc_conf __attribute__((weak));
int mallctl(const char *name, void *oldp, size_t *oldlenp, void *newp, size_t newlen) __attribute__((weak));
}
