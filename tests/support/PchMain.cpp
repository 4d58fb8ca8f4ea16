// The host of the executables' precompiled header: it only has to build.
int main() {
    return 0;
}
