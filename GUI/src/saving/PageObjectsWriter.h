#pragma once
// A page's objects as drawing calls on the PDF writer's current page, in
// stacking order (what comes later in the list lies on top), annotations
// after all content. Called once per page, after the writer began the page.
// The page is read, never changed: only the copies of the form-field and
// annotation records handed to the writer take their objects' rectangles.
// `shared` tells which widgets go as kids of one field with widgets of other
// pages; without it every widget is written as a field of its own.

class PageModel;
class QPDFWriter;
class SharedFieldWidgets;

void writePageObjects(const PageModel& page, QPDFWriter* writer, const SharedFieldWidgets* shared = nullptr);

// Before the first page is written: every annotation the page will write as
// read (and its pop-up) gets its object number, so that annotations of any
// page that name it (a reply, a pop-up) name the object written.
void reserveKeptAnnotations(const PageModel& page, QPDFWriter* writer);
