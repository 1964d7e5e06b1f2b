// Keeps the framework library non-empty until its first sources land.
namespace Kvpf {
int FrameworkPlaceholder() { return 0; }
}
