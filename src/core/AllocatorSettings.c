/* The allocator's settings, the same for every program of the build: the top-level CMakeLists.txt links this
   file into each of them (orch_allocator); src/core/Allocator.h says what each setting is for. */
#include <stdbool.h>
#include <stddef.h>

const char *malloc_conf = "max_background_threads:1,narenas:8,slab_sizes:1-14336:4,oversize_threshold:1073741824,"
                          "lg_extent_max_active_fit:30";

int mallctl(const char *name, void *oldp, size_t *oldlenp, void *newp, size_t newlen);

/* Whether the allocator's own thread could not be made as the program started (Allocator.h). */
int orch_allocator_thread_failed = 0;

/* The allocator's own thread, made as the program starts, once the allocator and the libraries are ready and
   before the program's own code runs. Should the system give no thread, the allocator is left without it (it
   then hands freed memory back on the thread that frees it, its own default) and the failure is noted. */
__attribute__((constructor)) static void startAllocatorThread(void)
{
    bool on = true;
    if (mallctl("background_thread", NULL, NULL, &on, sizeof on) == 0)
        return;
    orch_allocator_thread_failed = 1;
    on = false;
    mallctl("background_thread", NULL, NULL, &on, sizeof on);
}
