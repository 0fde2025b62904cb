[
#if NEVER
int a;
#