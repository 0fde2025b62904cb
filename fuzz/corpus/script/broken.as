void OnStart() { int x = ; }
}
class Extra {
