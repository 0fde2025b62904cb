[editable] float speed = 2;
[a[b]] [c] int count;
[[ int x;
