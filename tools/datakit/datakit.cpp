// Placeholder so the library has a source until the writers arrive.
namespace datakit {}
