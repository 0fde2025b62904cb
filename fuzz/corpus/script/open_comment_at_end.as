int b; int c;
[/*