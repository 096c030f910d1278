/* Unrelated C and C++ fragments that give the tokenizer varied input. */
int a = 5, b;
void f(int x);
char *s = 0, c = ";";
x.y = 3;
p->next = 0;
int m[2][3];
A::B c;
template<class T> struct S
#define X 1 \
  + 2
a << b;
