/* Allocator settings of the executables, read by jemalloc when it starts.
 *
 * A batch run allocates a few large buffers per picture (a progressive JPEG's
 * coefficient store, the frame, the encoder's output) and frees them again a
 * moment later. With the system allocator every one of them comes fresh from
 * the kernel a 4 KiB page at a time: a run over a folder of photos spent a
 * fifth of its processor time in page faults, and memory freed by one thread
 * stayed with that thread's arena. Here one arena serves every thread (the
 * few thousand allocations of a run never contend). Freed pages are kept for
 * five seconds before they go back, so that the next pictures' buffers reuse
 * them instead of taking (and having the kernel clear) new ones: on 28 photos
 * at two threads, against giving them back at once, the system time fell
 * from 0.5 s to 0.12 s, the run from 1.5 s to 1.35 s, and the peak from about
 * 215 to 185 MB. A picture large enough to be decoded alone gives them back
 * first. Huge pages are left to the system's own setting: asked for (as
 * "thp:always" does, by madvise), the kernel compacts memory on the fault
 * when other programs have fragmented it, and a run of 28 photos on 14
 * cores right after another tool's took 0.5 to 0.9 s of system time in
 * place of 0.25 s (wall 0.49 to 0.60 s in place of 0.42 to 0.48 s); with the
 * pages kept, small pages cost no more on a quiet machine.
 */
const char* malloc_conf = "narenas:1,dirty_decay_ms:5000,muzzy_decay_ms:0";
