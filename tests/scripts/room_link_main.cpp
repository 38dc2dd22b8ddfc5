// An empty program: the room linked into it whole must find every symbol it uses in itself and below.
int main() {
    return 0;
}
