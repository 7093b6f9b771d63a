// Describes a class, lists its properties with their values, and sets one by name.

#include <fmt/core.h>

#include <iostream>
#include <string>

#include <kiv/reflect/reflect.h>

namespace shop {

struct TOrder : kiv::TReflect<TOrder> {
  int64_t Id = 0;
  std::string Title;

  // TType calls are the whole description: each property has a name and a pointer to the data
  // member, which makes it readable and writable in place.
  static void Describe(kiv::TType<TOrder>& t) {
    t.Property("Id", &TOrder::Id);
    t.Property("Title", &TOrder::Title);
  }
};

}  // namespace shop

// The try block spans the whole function, so an exception from any step ends in the message and
// exit code 1.
int main() try {
  shop::TOrder order;
  order.Id = 7;
  // FindProperty returns null for an unknown name, so the name must match a described property,
  // though in any case.
  kiv::ClassOf(order)->FindProperty("Title")->SetValue(order, kiv::TVariant(std::string("Tea for two")));

  std::cout << kiv::ClassOf(order)->Name() << '\n';
  for (const kiv::TMember* property : kiv::ClassOf(order)->Properties()) {
    std::cout << "  " << property->Name() << " = " << property->GetValue(order) << '\n';
  }
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
