#include <cstdio>
#include <cstring>

// The headless renderer's entry; the editing session arrives with the engine.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::puts("usage: vantro-render INPUT -o OUT.mov [options]");
        return 0;
    }
    std::fputs("vantro-render: the renderer is not built yet\n", stderr);
    return 2;
}
