#pragma once
// The fields of pages inserted from a file stay apart from the document's.
//
// A form is one set of fields by name: two widgets of one name and kind are
// one field, whose value both show. Pages inserted from a file whose field
// names the document already uses (the same file inserted again, or a file
// into itself) would join their fields to the document's, and filling one
// copy would fill the other. Each field of the new pages whose full name
// some other page of the document uses takes a name of its own: its name
// with "#2" added (or the first "#n" no page uses), the same new name for
// every widget of that field on the new pages, so that the copy keeps its
// own fields whole. The Hide, ResetForm and SubmitForm actions of the new
// pages that name a renamed field name it by its new name.

class DocumentModel;

// Renames the fields of pages first..last (from 0, inclusive), the pages
// just inserted, whose names a page outside them uses. Links have no name
// and stay as they are.
void keepInsertedFieldsApart(DocumentModel& document, int first, int last);
