// Leak-checker suppressions shared by every test program and by the build
// tools that draw text (make_skin). These system
// libraries keep memory to the end of the process on purpose, which the leak
// checker of sanitized runs would otherwise report as ours: D-Bus (opened by
// SDL's X11 driver) its connection buffer, fontconfig (under cairo's and
// FreeType's text) its font caches, and Mesa's software renderer the bitmaps
// of display lists that live as long as a shared GL context.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n"
         "leak:swrast_dri.so\n";
}
