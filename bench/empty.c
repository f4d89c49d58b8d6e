/* The empty program: what every dynamically linked executable pays to
   start and end. The benchmark's limit for cond's start-up is a small
   multiple of this program's instruction count. */
int main(void) {
  return 0;
}
