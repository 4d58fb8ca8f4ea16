// A loadable library without any of the exports the program looks for.
extern "C" __attribute__((visibility("default"))) int contabBibliotecaVazia() {
    return 0;
}
