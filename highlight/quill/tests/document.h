#pragma once

#include <string_view>

namespace quill {

// Every construct of CommonMark, and a table.
inline constexpr std::string_view PlainDocument = R"(Keeping bees
============

A colony needs *forage*, **water** and ***room***; see [the calendar][Cal], [tools](/tools_(old) "Tools") and
<https://example.org/hive?a=1&b=ä>. Write to <keeper@example.org>.\
Names like snake_case_words, 2*3*4 and \*stars\* &copy; &#x41; &none; stay `` as `they` are ``.

## In spring ##

3. Open the hive on a warm day, and look for eggs. Work slowly, and keep the frames in their order, since the
   nest loses heat quickly.

   > Lazy lines
   belong to the quote.
4. Count the frames:
	- with brood
	- with <b title="*">honey</b>
	  * and **pollen, *mixed* in**

        kept as code

~~~ text more
<frames> & "boxes"
~~~

| Month | Task |
|:-----:|------|
| May   | `a\|b` |
| June  |

<div>
*raw*
</div>

* * *
![A *full* frame](<my frame.png> 'Frame') [not [a](link)](x) [undefined][]

[cal]: /calendar
  "The year"

)";

}  // namespace quill
