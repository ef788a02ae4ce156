// Linked into the tests that run Qt widgets. Qt is not built with the thread sanitizer: it
// paints large areas on worker threads of its own and orders them with futexes the
// sanitizer cannot see, so the C library calls Qt makes (memcpy, malloc, free and the like)
// look unordered. Those calls, made from Qt's own libraries, go unchecked; so do the X
// events its xcb plugin's reader thread allocates inside libxcb and the thread that closes
// the connection frees. Everything our code does stays checked, and the layer's hand-over
// to the GUI thread is ordered by its own mutex and pipe, which the sanitizer sees.
#if defined(__SANITIZE_THREAD__)
#define QT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QT_TSAN 1
#endif
#endif

#if defined(QT_TSAN)
extern "C" const char* __tsan_default_suppressions()
{
	return "called_from_lib:libQt6Gui.so.6\n"
		"called_from_lib:libQt6Core.so.6\n"
		"race:libxcb.so.1\n";
}
#endif
