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
// into every executable of the build (orch_allocator); the allocator reads it as the program starts. The figures
// are jemalloc 5.3's, as Debian 12 and 13 ship it; "pages taken afresh" are those of tst_allocator's table (blocks
// written through after 64 MB of 96-byte blocks were freed on the same thread, 9,830 pages needed; a page taken
// afresh is a trip into the system):
//  - its own thread         freed memory is kept a while for reuse and handed back on the allocator's own
//                            thread, not on the thread that frees it (200 MB freed by a thread was 107 MB still
//                            kept 5 s later and gone by 10 s; without the thread it went back there and then,
//                            from inside the frees of that thread). Memory freed and handed back leaves the
//                            program at once: the allocator's own default (opt.muzzy_decay_ms reads 0 without
//                            any setting), so no setting says it. The thread is made by AllocatorSettings.c as
//                            the program starts (the allocator's runtime switch "background_thread"), not by the
//                            setting of that name, with which the allocator makes it inside its own start, where
//                            a failure to make it is a crash; a program that gets no thread for it is told by
//                            orch_allocator_thread_failed, below;
//  - max_background_threads:1  one such thread for every pool: the allocator makes the first at once and would
//                            make one more for each pool later, from its first thread; when the system gives it
//                            none, that thread asks again without end, writing a line to the errors each time
//                            and keeping a core busy (at an address-space limit, or at this user's limit of
//                            processes). With one, no other is ever asked for. 200 MB freed by one thread
//                            (which lives on, as a pool's does) was under 100 MB after 9-12 s with one such
//                            thread, 6-12 s with one a core (six runs of each on 8 cores kept busy by other
//                            work); freed by four threads of four pools, after 6-8 s against more than 12 s;
// And memory a piece of work let go is taken again by the next one, whatever the sizes of its blocks, before
// any page is taken afresh (a print lets go millions of its lines' small blocks as its first page takes
// blocks of other sizes). Each of these, left out, makes the next blocks take their pages afresh:
//  - slab_sizes:1-14336:4    small blocks come in runs of at least four pages (16 KB), which the allocator
//                            joins with their free neighbours the moment they are free (shorter runs stay
//                            apart, each too short for a run of blocks of another size): without it 10,036
//                            pages taken afresh for 1,280-byte blocks and 10,028 for 200 KB blocks, with it 2
//                            and 0;
//  - lg_extent_max_active_fit:30  a free stretch of any length may be cut for a block of any size (by default
//                            none more than 64 times the length asked for is cut): without it 10,324 pages for
//                            1,280-byte blocks;
//  - oversize_threshold:1073741824  a free stretch of 8 MB or more is kept for reuse like any other (by
//                            default it goes back to the system the moment it is freed) and large blocks
//                            come from the pool of their thread: without it 6,395 and 6,475 pages;
//  - narenas:8               eight pools whatever the number of cores, so that a print's thread has a pool
//                            other than the first. The first pool keeps the allocator's default threshold
//                            whatever the settings say (arena.0.oversize_threshold reads 8 MB): the same work
//                            takes 6,395 pages afresh there, 2 in another pool. The allocator's own number of
//                            pools is four a core: 8 on two cores, 32 on eight, but one on a one-core machine,
//                            where every thread works in the first pool (tst_allocator on one core without
//                            the setting: 6,397 and 6,063 pages taken afresh). On one core the day-book summary
//                            of a fee year at 20,000 students (bench_print_memory, 3 runs each, alternating)
//                            touched 139,000-140,000 pages afresh before its page 1 with the setting, 207,000
//                            without; page 1 took 6.0-6.2 s of the processor against 6.6-7.2 s. The pools cost
//                            memory kept: its peak 534 MiB against 527 MiB; after three prints of it stopped,
//                            140-146 MiB against 124-125 MiB, and 56-59 MiB against 50-51 MiB once the viewer
//                            closed. On two cores the setting changes nothing. On eight it makes 8 pools of 32,
//                            which changed none of those figures beyond the spread of three runs (139,000-141,000
//                            pages against 139,000-140,000, peak 532-534 MiB against 534 MiB).
// In a build without the allocator these names are null.
#include <cstddef>

extern "C" {
extern const char *malloc_conf __attribute__((weak));
int mallctl(const char *name, void *oldp, size_t *oldlenp, void *newp, size_t newlen) __attribute__((weak));
// Non-zero when the system gave no thread for the allocator's own as the program started: the allocator then runs
// without it. The program tells it and ends (ProgramStart); the other programs of the build go on without it.
extern int orch_allocator_thread_failed __attribute__((weak));
}
