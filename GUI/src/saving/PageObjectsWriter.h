#pragma once
// A page's objects as drawing calls on the PDF writer's current page, in
// stacking order (what comes later in the list lies on top), annotations
// after all content. Called once per page, after the writer began the page.
// The page is read, never changed: only the copies of the form-field and
// annotation records handed to the writer take their objects' rectangles.

class PageModel;
class QPDFWriter;

void writePageObjects(const PageModel& page, QPDFWriter* writer);
