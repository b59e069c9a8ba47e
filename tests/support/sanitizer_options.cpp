// Read by the sanitizer runtimes where a build links them in: a stack trace with every report.
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
