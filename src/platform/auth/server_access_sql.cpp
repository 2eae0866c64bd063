/*
 * Returns one SQL script that installServerAccess runs after replacing every "@S" with the store's
 * schema, inside a transaction with a five-second lock timeout, then follows with pinEveryLogin.
 * The script makes the roles, tables and grants, the functions that read the stored document
 * format, the triggers that fill and count each docs row, the row policies, and the sign-in and
 * account functions. Its last statement stores the version in docstore_meta; installServerAccess
 * compares that value with kAccessVersion to skip reinstalling, so the two literals must stay
 * equal or every start reinstalls.
 */
#include "platform/auth/server_access.h"

namespace zentrova::auth {

// Accounts and access control of the shared store, installed next to the store's tables
// (`@S` stands for their schema) and made again over an older installation.
//
// Every account is a login role (its uid is the role's name) in `zentrova_member`; before a
// sign-in a device connects as `zentrova_device`, which may only read the business directory
// and call the sign-in functions. Ownership and staff permissions are kept in tables that
// only the SECURITY DEFINER functions below write; every function pins its search path with
// pg_temp last and names our objects with their schema. The row policies of `docs` compare
// columns the server fills with lists read once per statement (init plans), never per row.
// No literal below holds a backslash: a member's own session may read them with
// standard_conforming_strings off, and a function is parsed in the caller's session.
const char* serverAccessSql() {
  // Runs as one parameterless command string, which lets libpq execute many statements. SET LOCAL
  // depends on the caller's BEGIN, and an error anywhere rolls everything back, including the
  // version row, so the next start tries again. Order matters: old zentrova_ functions are dropped
  // with CASCADE first, taking their triggers and policies with them, so plain CREATE can follow.
  // The docs columns are backfilled while docs_fill is disabled and before docs_access exists, so
  // no row trigger runs during that UPDATE.
  return R"SQL(
SET LOCAL client_min_messages = warning;
DO $$ BEGIN
  IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'zentrova_member') THEN
    CREATE ROLE zentrova_member NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'zentrova_device') THEN
    CREATE ROLE zentrova_device NOLOGIN;
  END IF;
END $$;

-- Nobody but the administrator makes objects here or temporary tables anywhere in this
-- database: a caller's object must never stand in for one of ours.
DO $$ BEGIN
  EXECUTE pg_catalog.format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', pg_catalog.current_database());
  EXECUTE pg_catalog.format('REVOKE CREATE ON SCHEMA %I FROM PUBLIC', pg_catalog.current_schema());
  IF pg_catalog.has_database_privilege('zentrova_member', pg_catalog.current_database(), 'TEMPORARY')
     OR pg_catalog.has_database_privilege('zentrova_device', pg_catalog.current_database(), 'TEMPORARY')
     OR pg_catalog.has_schema_privilege('zentrova_member', pg_catalog.current_schema(), 'CREATE')
     OR pg_catalog.has_schema_privilege('zentrova_device', pg_catalog.current_schema(), 'CREATE') THEN
    RAISE EXCEPTION 'Veritabanının ve şemasının sahibi olmayan bir kullanıcı, herkesin geçici tablo ve nesne oluşturma hakkını kaldıramaz: kurulumu veritabanının sahibiyle yapın.';
  END IF;
END $$;

-- An older installation's functions go, and with them the triggers and policies that used
-- them; everything below is made anew.
DO $$ DECLARE f regprocedure; BEGIN
  FOR f IN SELECT p.oid::regprocedure FROM pg_catalog.pg_proc p
            WHERE p.pronamespace = (SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = pg_catalog.current_schema())
              AND p.proname LIKE 'zentrova\_%' LOOP
    EXECUTE 'DROP FUNCTION ' || f || ' CASCADE';
  END LOOP;
END $$;
DROP POLICY IF EXISTS meta_read ON @S.docstore_meta;
DROP POLICY IF EXISTS meta_pruned_insert ON @S.docstore_meta;
DROP POLICY IF EXISTS meta_pruned_update ON @S.docstore_meta;
DROP POLICY IF EXISTS docs_member_prune ON @S.docs;
DROP POLICY IF EXISTS docs_device_read ON @S.docs;

CREATE TABLE IF NOT EXISTS @S.zentrova_account(
  uid text PRIMARY KEY,
  email text NOT NULL UNIQUE,
  -- The business a staff account was made for (its address names it); null for owners.
  staff_business text,
  disabled boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now(),
  last_sign_in timestamptz);
CREATE TABLE IF NOT EXISTS @S.zentrova_business(
  id text PRIMARY KEY,
  owner text NOT NULL REFERENCES @S.zentrova_account(uid) ON DELETE CASCADE);
CREATE INDEX IF NOT EXISTS zentrova_business_owner ON @S.zentrova_business(owner);
-- The digest of the proof of the password a device shows before it is told the login's name
-- (see zentrova_login_name); null until an account opened before it signs in again.
ALTER TABLE @S.zentrova_account ADD COLUMN IF NOT EXISTS lookup text;
-- Claims of ids that are no business (a path planted as one) are withdrawn.
DELETE FROM @S.zentrova_business b WHERE b.id !~ '^[0-9]{6}$' AND b.id LIKE '%/%';
CREATE TABLE IF NOT EXISTS @S.zentrova_member(
  business text NOT NULL REFERENCES @S.zentrova_business(id) ON DELETE CASCADE,
  uid text NOT NULL REFERENCES @S.zentrova_account(uid) ON DELETE CASCADE,
  active boolean NOT NULL,
  permissions text[] NOT NULL,
  PRIMARY KEY (business, uid));
CREATE INDEX IF NOT EXISTS zentrova_member_uid ON @S.zentrova_member(uid);
-- Failed sign-ins count per address and per the network address they came from: a stranger
-- who types someone's address locks only their own computer out.
DROP TABLE IF EXISTS @S.zentrova_sign_in_failure, @S.zentrova_sign_in_lock;
CREATE TABLE @S.zentrova_sign_in_failure(email text NOT NULL, address text NOT NULL, at timestamptz NOT NULL);
CREATE INDEX zentrova_sign_in_failure_key ON @S.zentrova_sign_in_failure(email, address, at);
CREATE INDEX zentrova_sign_in_failure_from ON @S.zentrova_sign_in_failure(address);
CREATE TABLE @S.zentrova_sign_in_lock(email text NOT NULL, address text NOT NULL, until timestamptz NOT NULL,
                                      PRIMARY KEY (email, address));
-- Owners' own sign-ups per network address: a handful an hour from one computer.
CREATE TABLE IF NOT EXISTS @S.zentrova_sign_up(address text NOT NULL, at timestamptz NOT NULL);
CREATE INDEX IF NOT EXISTS zentrova_sign_up_key ON @S.zentrova_sign_up(address, at);
-- Accounts that read the maker's feedback inbox (filled by the operator).
CREATE TABLE IF NOT EXISTS @S.zentrova_admin(
  uid text PRIMARY KEY REFERENCES @S.zentrova_account(uid) ON DELETE CASCADE);
-- The key login names are derived with; only the administrator reads it.
CREATE TABLE IF NOT EXISTS @S.zentrova_secret(name text PRIMARY KEY, value bytea NOT NULL);
INSERT INTO @S.zentrova_secret
  SELECT 'login', pg_catalog.sha256(pg_catalog.convert_to(gen_random_uuid()::text || gen_random_uuid()::text
                                                          || gen_random_uuid()::text, 'UTF8'))
  ON CONFLICT (name) DO NOTHING;

-- What each staff permission opens, per branch of a business ("*": every active member).
CREATE TABLE IF NOT EXISTS @S.zentrova_grant(
  permission text NOT NULL, branch text NOT NULL,
  can_read boolean NOT NULL, can_write boolean NOT NULL, can_delete boolean NOT NULL,
  PRIMARY KEY (permission, branch));
DELETE FROM @S.zentrova_grant;
INSERT INTO @S.zentrova_grant VALUES
  ('*', 'settings/business', true, false, false),
  ('*', 'settings/trash', true, false, false),
  ('*', 'settings/counters', true, false, false),
  ('*', 'notifications', true, true, false),
  ('*', 'bankAccounts', true, false, false),
  ('*', 'vatRatePresets', true, false, false),
  ('*', 'whatsappTemplates', true, false, false),
  -- Ledger entries by kind: "customers" and "debts" write debts, "payments" (Tahsilatlar)
  -- alone takes, changes and removes payments; each reads both.
  ('customers', 'customers', true, true, false),
  ('customers', 'customers/transactions/debt', true, true, true),
  ('customers', 'customers/transactions/payment', true, false, false),
  ('customers', 'customers/trash/debt', true, true, false),
  ('customers', 'customers/trash/payment', true, false, false),
  ('customers', 'settings/counters', true, true, false),
  ('customers', 'products', true, false, false),
  ('debts', 'customers', true, true, false),
  ('debts', 'customers/transactions/debt', true, true, true),
  ('debts', 'customers/transactions/payment', true, false, false),
  ('debts', 'customers/trash/debt', true, true, false),
  ('debts', 'customers/trash/payment', true, false, false),
  ('debts', 'products', true, true, false),
  ('debts', 'settings/counters', true, true, false),
  ('payments', 'customers', true, true, false),
  ('payments', 'customers/transactions/payment', true, true, true),
  ('payments', 'customers/transactions/debt', true, false, false),
  ('payments', 'customers/trash/payment', true, true, false),
  ('payments', 'customers/trash/debt', true, false, false),
  ('payments', 'settings/counters', true, true, false),
  ('sales', 'sales', true, true, false),
  ('sales', 'products', true, true, false),
  ('sales', 'customers', true, false, false),
  ('sales', 'settings/counters', true, true, false),
  ('products', 'products', true, true, false),
  ('products', 'settings/counters', true, true, false),
  ('stock', 'products', true, true, false),
  ('quotes', 'quotes', true, true, false),
  ('quotes', 'counters/quotes', true, true, false),
  ('quotes', 'customers', true, false, false),
  ('quotes', 'products', true, true, false),
  ('quotes', 'sales', true, true, false),
  ('quotes', 'settings/counters', true, true, false),
  ('expenses', 'expenses', true, true, false),
  ('reports', 'customers', true, false, false),
  ('reports', 'customers/transactions/debt', true, false, false),
  ('reports', 'customers/transactions/payment', true, false, false),
  ('reports', 'products', true, false, false),
  ('reports', 'sales', true, false, false),
  ('reports', 'expenses', true, false, false),
  ('reports', 'quotes', true, false, false),
  ('dashboard', 'customers', true, false, false),
  ('dashboard', 'customers/transactions/debt', true, false, false),
  ('dashboard', 'customers/transactions/payment', true, false, false),
  ('dashboard', 'products', true, false, false),
  ('dashboard', 'sales', true, false, false),
  ('dashboard', 'expenses', true, false, false),
  ('dashboard', 'quotes', true, false, false);

-- What the application reads of each record, by collection (document ids as "*") and
-- document id ("*": any): the type each field must have. The store refuses a member's row
-- with a field of another type, which every device would fail to read, and with it the whole
-- list it is in. A field left out or null is always accepted, but not as an element of a list
-- ("entry": a map in a list); fields named nowhere are not looked at. "a[]" is each element of
-- list a, "a.b" field b of map a. Line items are the same in ledger entries, sales and returns.
DELETE FROM @S.docstore_shape;
WITH line(prefix) AS (VALUES ('items[].'), ('returns[].items[].')),
fields(coll, id, kind, names) AS (
  VALUES
  ('businesses/*/customers', '*', 'text', '{name,customerType,phone,whatsapp,taxId,email,note,address,province,district,'
     'neighborhood,postalCode,deliveryAddress,deliveryProvince,deliveryDistrict,deliveryNeighborhood,deliveryPostalCode,'
     'workPhone,accountCode,taxOffice,mersisNo,authorizedPerson,iban,riskLevel,preferredContactMethod,referralSource}'),
  ('businesses/*/customers', '*', 'number', '{creditLimit,defaultDueDays,discountRate,balance}'),
  ('businesses/*/customers', '*', 'time', '{birthDate,createdAt,deletedAt}'),
  ('businesses/*/customers', '*', 'flag', '{deliverySameAsBilling}'),
  ('businesses/*/customers', '*', 'list', '{tags}'),
  ('businesses/*/customers/*/transactions', '*', 'text', '{type,note,customerName,paymentMethod,createdByName}'),
  ('businesses/*/customers/*/transactions', '*', 'number', '{amount}'),
  ('businesses/*/customers/*/transactions', '*', 'time', '{date,dueDate,deletedAt}'),
  ('businesses/*/customers/*/transactions', '*', 'list', '{items}'),
  ('businesses/*/customers/*/transactions', '*', 'line', '{items[].}'),
  ('businesses/*/customers/*/trash', '*', 'text', '{type,note,customerName,paymentMethod,createdByName}'),
  ('businesses/*/customers/*/trash', '*', 'number', '{amount}'),
  ('businesses/*/customers/*/trash', '*', 'time', '{date,dueDate,deletedAt}'),
  ('businesses/*/customers/*/trash', '*', 'list', '{items}'),
  ('businesses/*/customers/*/trash', '*', 'line', '{items[].}'),
  ('businesses/*/sales', '*', 'text', '{note,paymentMethod,saleNumber,cashierName,returns[].reason,'
     'listing.lines[].name,listing.lines[].unit,listing.adjustments[].label}'),
  ('businesses/*/sales', '*', 'number', '{amount,returns[].amount,listing.lines[].quantity,listing.lines[].unitPrice,'
     'listing.lines[].discountPercent,listing.adjustments[].amount}'),
  ('businesses/*/sales', '*', 'time', '{date,cancelledAt,returns[].date}'),
  ('businesses/*/sales', '*', 'list', '{items,returns,returns[].items,listing.lines,listing.adjustments}'),
  ('businesses/*/sales', '*', 'map', '{listing}'),
  ('businesses/*/sales', '*', 'entry', '{returns[],listing.lines[],listing.adjustments[]}'),
  ('businesses/*/sales', '*', 'line', '{items[].,returns[].items[].}'),
  ('businesses/*/products', '*', 'text', '{name,unit,barcode,category,productCode,supplier}'),
  ('businesses/*/products', '*', 'number', '{price,stock,costPrice,vatRate}'),
  ('businesses/*/products', '*', 'time', '{createdAt,deletedAt,expiryDate}'),
  ('businesses/*/quotes', '*', 'text', '{quoteNumber,customerId,customerName,customerPhone,title,note,discountType,status,'
     'convertedSaleId,templateStyle,items[].productId,items[].name,items[].unit,items[].type}'),
  ('businesses/*/quotes', '*', 'number', '{vatRate,discount,accentColor,items[].quantity,items[].unitPrice,'
     'items[].discountPercent,items[].vatRate}'),
  ('businesses/*/quotes', '*', 'time', '{date,validUntil,deletedAt}'),
  ('businesses/*/quotes', '*', 'flag', '{vatEnabled,showLogo,showBusinessName,showContactFooter}'),
  ('businesses/*/quotes', '*', 'list', '{items}'),
  ('businesses/*/quotes', '*', 'entry', '{items[]}'),
  ('businesses/*/expenses', '*', 'text', '{category,payee,note}'),
  ('businesses/*/expenses', '*', 'number', '{amount}'),
  ('businesses/*/expenses', '*', 'time', '{date,createdAt}'),
  ('businesses/*/notifications', '*', 'text', '{type,title,body,relatedId}'),
  ('businesses/*/notifications', '*', 'flag', '{read}'),
  ('businesses/*/notifications', '*', 'time', '{createdAt}'),
  ('businesses/*/bankAccounts', '*', 'text', '{bankName,accountHolder,iban,accountNumber,branchName,branchCode}'),
  ('businesses/*/bankAccounts', '*', 'flag', '{isDefault}'),
  ('businesses/*/vatRatePresets', '*', 'text', '{name}'),
  ('businesses/*/vatRatePresets', '*', 'number', '{rate}'),
  ('businesses/*/vatRatePresets', '*', 'flag', '{active}'),
  ('businesses/*/whatsappTemplates', '*', 'text', '{name,description,category,content}'),
  ('businesses/*/whatsappTemplates', '*', 'flag', '{active,isDefault}'),
  ('businesses/*/whatsappTemplates', '*', 'number', '{usageCount}'),
  ('businesses/*/whatsappTemplates', '*', 'time', '{updatedAt}'),
  ('businesses/*/members', '*', 'text', '{name,phone,role}'),
  ('businesses/*/members', '*', 'time', '{joinedAt,lastLoginAt}'),
  ('businesses/*/members', '*', 'map', '{permissions}'),
  ('userBusinesses/*/memberships', '*', 'text', '{name,phone}'),
  ('userBusinesses/*/memberships', '*', 'map', '{permissions}'),
  ('businesses/*/settings', 'business', 'text', '{businessName,businessAddress,businessPhone,businessEmail,logoUrl,ownerName,'
     'taxId,taxOffice,businessType,businessActivity,city,district,addressLine,invoiceSeries}'),
  ('businesses/*/settings', 'business', 'flag', '{taxVerified,showLogoOnQuotes,showLogoOnReceipts,showBusinessInfoOnPdf}'),
  ('businesses/*/settings', 'business', 'time', '{taxVerifiedAt}'),
  ('businesses/*/settings', 'business', 'number', '{invoiceStartNumber,invoiceNumberPadding}'),
  ('businesses/*/settings', 'counters', 'number', '{saleSeq,customerSeq,productSeq}'),
  ('businesses/*/settings', 'trash', 'number', '{retentionDays}'),
  ('businesses/*/counters', 'quotes', 'number', '{custom}'),
  ('businessDirectory', '*', 'text', '{businessName}'),
  ('barcodeCatalog', '*', 'text', '{name,unit,category}')),
-- An item line: its own fields under each prefix it is named with.
lines(coll, id, kind, name) AS (
  SELECT f.coll, f.id, x.kind, l.prefix || x.name
    FROM fields f, unnest(f.names::text[]) l(prefix),
         (VALUES ('text', 'productId'), ('text', 'productName'), ('text', 'unit'), ('number', 'quantity'),
                 ('number', 'unitPrice'), ('number', 'vatRate')) x(kind, name)
   WHERE f.kind = 'line'
  UNION ALL
  SELECT f.coll, f.id, 'entry', left(l.prefix, -1) FROM fields f, unnest(f.names::text[]) l(prefix) WHERE f.kind = 'line'
  UNION ALL
  SELECT f.coll, f.id, f.kind, n.name FROM fields f, unnest(f.names::text[]) n(name) WHERE f.kind <> 'line')
INSERT INTO @S.docstore_shape(coll, id, shape)
SELECT l.coll, l.id, jsonb_object_agg(l.name,
         -- Bits of the stored tags: 0 null, 1 false, 2 true, 3 integer, 4 double, 5 time, 6 text,
         -- 7 bytes, 8 list, 9 map.
         CASE l.kind WHEN 'text' THEN 65 WHEN 'number' THEN 25 WHEN 'time' THEN 33 WHEN 'flag' THEN 7
                     WHEN 'list' THEN 257 WHEN 'map' THEN 513 WHEN 'entry' THEN 512 END)
  FROM lines l GROUP BY l.coll, l.id;

-- What each account's staff permissions open, per operation: worked out when a membership,
-- an account's status or the grants change, so a row rule looks it up by key instead of
-- working it out for every statement.
CREATE TABLE IF NOT EXISTS @S.zentrova_access_key(
  uid text NOT NULL REFERENCES @S.zentrova_account(uid) ON DELETE CASCADE,
  op text NOT NULL, keys text[] NOT NULL, PRIMARY KEY (uid, op));

REVOKE ALL ON @S.zentrova_account, @S.zentrova_business, @S.zentrova_member, @S.zentrova_sign_in_failure,
  @S.zentrova_sign_in_lock, @S.zentrova_admin, @S.zentrova_secret, @S.zentrova_grant, @S.zentrova_access_key,
  @S.zentrova_sign_up FROM PUBLIC;

-- Reading the stored form of a document (see the store's codec): a format byte, then a map
-- of (name, value) pairs; values are tagged, strings and bytes carry a varint length.
CREATE FUNCTION @S.zentrova_varint(d bytea, pos int, OUT val bigint, OUT next int) LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE b int; shift int := 0;
BEGIN
  val := 0; next := pos;
  LOOP
    b := get_byte(d, next); next := next + 1;
    val := val | ((b & 127)::bigint << shift);
    EXIT WHEN b < 128;
    shift := shift + 7;
    IF shift > 56 THEN RAISE EXCEPTION 'bad document'; END IF;
  END LOOP;
END $$;

CREATE FUNCTION @S.zentrova_skip_value(d bytea, pos int) RETURNS int LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE t int; v record; p int;
BEGIN
  t := get_byte(d, pos); p := pos + 1;
  IF t <= 2 THEN RETURN p; END IF;
  IF t <= 5 THEN RETURN p + 8; END IF;
  IF t IN (6, 7) THEN v := @S.zentrova_varint(d, p); RETURN v.next + v.val::int; END IF;
  IF t = 8 THEN
    v := @S.zentrova_varint(d, p); p := v.next;
    FOR i IN 1..v.val LOOP p := @S.zentrova_skip_value(d, p); END LOOP;
    RETURN p;
  END IF;
  IF t = 9 THEN
    DECLARE n bigint; k record;
    BEGIN
      v := @S.zentrova_varint(d, p); p := v.next; n := v.val;
      FOR i IN 1..n LOOP
        k := @S.zentrova_varint(d, p); p := k.next + k.val::int;
        p := @S.zentrova_skip_value(d, p);
      END LOOP;
    END;
    RETURN p;
  END IF;
  RAISE EXCEPTION 'bad document';
END $$;

-- Each top-level field as "name=" and the hex of its stored value.
CREATE FUNCTION @S.zentrova_doc_fields(d bytea) RETURNS text[] LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE v record; p int; n bigint; name text; stop int; fields text[] := '{}';
BEGIN
  IF d IS NULL THEN RETURN NULL; END IF;
  IF get_byte(d, 0) <> 1 THEN RAISE EXCEPTION 'bad document'; END IF;
  v := @S.zentrova_varint(d, 1); p := v.next; n := v.val;
  FOR i IN 1..n LOOP
    v := @S.zentrova_varint(d, p);
    name := convert_from(substring(d FROM v.next + 1 FOR v.val::int), 'UTF8');
    p := v.next + v.val::int;
    stop := @S.zentrova_skip_value(d, p);
    fields := fields || (name || '=' || encode(substring(d FROM p + 1 FOR stop - p), 'hex'));
    p := stop;
  END LOOP;
  RETURN fields;
END $$;

-- The text of top-level string field `field`; null when absent or not a string.
CREATE FUNCTION @S.zentrova_doc_string(d bytea, field text) RETURNS text LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE f text; raw bytea; v record;
BEGIN
  FOREACH f IN ARRAY coalesce(@S.zentrova_doc_fields(d), '{}') LOOP
    IF split_part(f, '=', 1) = field THEN
      raw := decode(substring(f FROM length(field) + 2), 'hex');
      IF get_byte(raw, 0) <> 6 THEN RETURN NULL; END IF;
      v := @S.zentrova_varint(raw, 1);
      RETURN convert_from(substring(raw FROM v.next + 1 FOR v.val::int), 'UTF8');
    END IF;
  END LOOP;
  RETURN NULL;
END $$;

-- The keys of map field `field` whose value is exactly true.
CREATE FUNCTION @S.zentrova_doc_true_keys(d bytea, field text) RETURNS text[] LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE f text; raw bytea; v record; p int; n bigint; name text; keys text[] := '{}';
BEGIN
  FOREACH f IN ARRAY coalesce(@S.zentrova_doc_fields(d), '{}') LOOP
    IF split_part(f, '=', 1) = field THEN
      raw := decode(substring(f FROM length(field) + 2), 'hex');
      IF get_byte(raw, 0) <> 9 THEN RETURN keys; END IF;
      v := @S.zentrova_varint(raw, 1); p := v.next; n := v.val;
      FOR i IN 1..n LOOP
        v := @S.zentrova_varint(raw, p);
        name := convert_from(substring(raw FROM v.next + 1 FOR v.val::int), 'UTF8');
        p := v.next + v.val::int;
        IF get_byte(raw, p) = 2 THEN keys := keys || name; END IF;
        p := @S.zentrova_skip_value(raw, p);
      END LOOP;
    END IF;
  END LOOP;
  RETURN keys;
END $$;

-- Which permission a ledger entry's write needs: a payment's, or else a debt's (as the
-- application reads an entry's type).
-- It runs for every ledger row written: the top-level fields are walked to "type" only, the
-- values before it skipped, nothing copied.
CREATE FUNCTION @S.zentrova_ledger_kind(d bytea) RETURNS text LANGUAGE plpgsql IMMUTABLE
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE v record; p int; n bigint; len int; named bytea := 'type'::bytea;
BEGIN
  IF d IS NULL OR length(d) < 2 OR get_byte(d, 0) <> 1 THEN RETURN 'debt'; END IF;
  v := @S.zentrova_varint(d, 1); p := v.next; n := v.val;
  FOR i IN 1..n LOOP
    v := @S.zentrova_varint(d, p); len := v.val::int;
    IF len = 4 AND substring(d FROM v.next + 1 FOR 4) = named THEN
      p := v.next + 4;
      IF get_byte(d, p) <> 6 THEN RETURN 'debt'; END IF;
      v := @S.zentrova_varint(d, p + 1);
      RETURN CASE WHEN v.val = 7 AND substring(d FROM v.next + 1 FOR 7) = 'payment'::bytea
                  THEN 'payment' ELSE 'debt' END;
    END IF;
    p := @S.zentrova_skip_value(d, v.next + len);
  END LOOP;
  RETURN 'debt';
END $$;

-- Paths. `parent` is the collection path of a row, `id` its document id.
CREATE FUNCTION @S.zentrova_path_parts(parent bytea) RETURNS text[] LANGUAGE sql IMMUTABLE
SET search_path = pg_catalog, @S, pg_temp AS
$$ SELECT string_to_array(convert_from(parent, 'UTF8'), '/') $$;

-- The business a document belongs to: its own under businesses/{id}, the directory entry's
-- and a membership's id.
CREATE FUNCTION @S.zentrova_doc_business(parent bytea, id bytea) RETURNS text LANGUAGE sql IMMUTABLE
SET search_path = pg_catalog, @S, pg_temp AS $$
  SELECT CASE
    WHEN parent = 'businesses'::bytea THEN convert_from(id, 'UTF8')
    WHEN substring(parent FROM 1 FOR 11) = 'businesses/'::bytea THEN (@S.zentrova_path_parts(parent))[2]
    WHEN parent = convert_to('businessDirectory', 'UTF8') THEN convert_from(id, 'UTF8')
    WHEN (@S.zentrova_path_parts(parent))[1] = 'userBusinesses' AND (@S.zentrova_path_parts(parent))[3] = 'memberships'
         AND cardinality(@S.zentrova_path_parts(parent)) = 3 THEN convert_from(id, 'UTF8')
  END $$;

-- "business|branch" of a document under businesses/{id}: the collection ids below the
-- business ("customers/transactions"), and for settings, counters and members the document id
-- too ("settings/counters", "members/{uid}"). A ledger entry's adds its kind
-- ("customers/transactions/payment"): taking a payment is not adding a debt.
CREATE FUNCTION @S.zentrova_doc_key(parent bytea, id bytea, data bytea) RETURNS text LANGUAGE sql IMMUTABLE
SET search_path = pg_catalog, @S, pg_temp AS $$
  SELECT CASE
    WHEN p[1] <> 'businesses' OR cardinality(p) < 3 THEN NULL
    WHEN cardinality(p) = 3 AND p[3] IN ('settings', 'counters', 'members') THEN p[2] || '|' || p[3] || '/' || convert_from(id, 'UTF8')
    WHEN cardinality(p) = 3 THEN p[2] || '|' || p[3]
    WHEN cardinality(p) = 5 AND p[3] = 'customers' AND p[5] IN ('transactions', 'trash')
      THEN p[2] || '|' || p[3] || '/' || p[5] || '/' || @S.zentrova_ledger_kind(data)
    WHEN cardinality(p) = 5 THEN p[2] || '|' || p[3] || '/' || p[5]
  END FROM (SELECT @S.zentrova_path_parts(parent) AS p) parts $$;

-- The account whose own folder a document is in (userBusinesses/{uid}/…).
CREATE FUNCTION @S.zentrova_doc_user(parent bytea) RETURNS text LANGUAGE sql IMMUTABLE
SET search_path = pg_catalog, @S, pg_temp AS $$
  SELECT CASE WHEN (@S.zentrova_path_parts(parent))[1] = 'userBusinesses' THEN (@S.zentrova_path_parts(parent))[2] END $$;

-- The business a row is filed under. A membership (userBusinesses/{uid}/memberships/{id})
-- counts only when the account is that business's owner or one of its staff: nobody can
-- plant one in a stranger's folder.
CREATE FUNCTION @S.zentrova_row_business(parent bytea, id bytea) RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE b text := @S.zentrova_doc_business(parent, id); u text := @S.zentrova_doc_user(parent);
BEGIN
  IF b IS NULL OR u IS NULL THEN RETURN b; END IF;
  IF EXISTS (SELECT FROM @S.zentrova_business x WHERE x.id = b AND x.owner = u)
     OR EXISTS (SELECT FROM @S.zentrova_account a WHERE a.uid = u AND a.staff_business = b) THEN
    RETURN b;
  END IF;
  RETURN NULL;
END $$;

-- What the access rules compare, filled in by the server from the row's path: the same as
-- the functions above, worked out here in one pass (it runs for every row written).
CREATE FUNCTION @S.zentrova_fill_access() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE p text[] := string_to_array(convert_from(NEW.parent, 'UTF8'), '/'); n int; doc text := convert_from(NEW.id, 'UTF8');
BEGIN
  n := cardinality(p);
  NEW.business := NULL; NEW.bkey := NULL; NEW.buser := NULL;
  IF p[1] = 'businesses' THEN
    NEW.business := CASE WHEN n = 1 THEN doc ELSE p[2] END;
    IF n = 3 AND p[3] IN ('settings', 'counters', 'members') THEN NEW.bkey := p[2] || '|' || p[3] || '/' || doc;
    ELSIF n = 3 THEN NEW.bkey := p[2] || '|' || p[3];
    ELSIF n = 5 AND p[3] = 'customers' AND p[5] IN ('transactions', 'trash') THEN
      -- A deletion is of the kind of what it deletes.
      NEW.bkey := p[2] || '|' || p[3] || '/' || p[5] || '/' || @S.zentrova_ledger_kind(coalesce(NEW.data,
        (SELECT d.data FROM @S.docs d WHERE d.h = sha256(NEW.parent || '/'::bytea || NEW.id))));
    ELSIF n = 5 THEN NEW.bkey := p[2] || '|' || p[3] || '/' || p[5];
    END IF;
  ELSIF n = 1 AND p[1] = 'businessDirectory' THEN
    NEW.business := doc;
  ELSIF p[1] = 'userBusinesses' THEN
    NEW.buser := p[2];
    IF n = 3 AND p[3] = 'memberships' AND (
        EXISTS (SELECT FROM @S.zentrova_business x WHERE x.id = doc AND x.owner = p[2])
        OR EXISTS (SELECT FROM @S.zentrova_account a WHERE a.uid = p[2] AND a.staff_business = doc)) THEN
      NEW.business := doc;
    END IF;
  END IF;
  -- A row no business holds (the shared barcode catalogue) is counted against whoever wrote it
  -- last: the business (or, without one, the login) whose commit turn this transaction holds.
  NEW.payer := NULL;
  IF NEW.business IS NULL THEN
    NEW.payer := (SELECT t.key FROM @S.docstore_turn t WHERE t.txid = pg_catalog.txid_current());
  END IF;
  -- The login a row's room is charged to: whoever wrote it first, made it bigger or brought it
  -- under another business. A rewrite that does not grow it (an increment, a removal) leaves
  -- the charge where it was, so nobody's bytes land on whoever tidies or counts after them.
  NEW.writer := session_user;
  IF TG_OP = 'UPDATE' AND coalesce(NEW.business, NEW.payer) IS NOT DISTINCT FROM coalesce(OLD.business, OLD.payer)
     AND length(NEW.parent) + length(NEW.id) + coalesce(length(NEW.data), 0)
         <= length(OLD.parent) + length(OLD.id) + coalesce(length(OLD.data), 0) THEN
    NEW.writer := OLD.writer;
  END IF;
  RETURN NEW;
END $$;

-- The staff keys of `account` worked out afresh; the triggers below call it whenever what they
-- depend on changes.
CREATE FUNCTION @S.zentrova_refresh_access_keys(account text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  DELETE FROM @S.zentrova_access_key k WHERE k.uid = account;
  INSERT INTO @S.zentrova_access_key(uid, op, keys)
  SELECT account, o.op, array_agg(DISTINCT x.k ORDER BY x.k)
    FROM unnest(ARRAY['read', 'write', 'delete']) o(op)
    JOIN LATERAL (
      SELECT m.business || '|' || g.branch AS k
        FROM @S.zentrova_member m JOIN @S.zentrova_account a ON a.uid = m.uid AND NOT a.disabled
        JOIN @S.zentrova_grant g ON g.permission = '*' OR g.permission = ANY (m.permissions)
       WHERE m.uid = account AND m.active
         AND CASE o.op WHEN 'read' THEN g.can_read WHEN 'write' THEN g.can_write ELSE g.can_delete END
      UNION ALL
      SELECT m.business || '|members/' || m.uid
        FROM @S.zentrova_member m JOIN @S.zentrova_account a ON a.uid = m.uid AND NOT a.disabled
       WHERE m.uid = account AND m.active AND o.op IN ('read', 'write')) x ON true
   GROUP BY o.op;
END $$;

CREATE FUNCTION @S.zentrova_follow_access() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  IF TG_OP <> 'INSERT' THEN PERFORM @S.zentrova_refresh_access_keys(OLD.uid); END IF;
  IF TG_OP = 'INSERT' OR (TG_OP = 'UPDATE' AND NEW.uid IS DISTINCT FROM OLD.uid) THEN
    PERFORM @S.zentrova_refresh_access_keys(NEW.uid);
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER zentrova_member_keys AFTER INSERT OR UPDATE OR DELETE ON @S.zentrova_member
  FOR EACH ROW EXECUTE FUNCTION @S.zentrova_follow_access();
CREATE TRIGGER zentrova_account_keys AFTER UPDATE OF disabled ON @S.zentrova_account
  FOR EACH ROW EXECUTE FUNCTION @S.zentrova_follow_access();

-- What the caller may reach. SECURITY DEFINER: the tables behind them are not the caller's.
-- PL/pgSQL keeps each query's plan for the session: a row rule calls these once per statement.
-- Volatile: it must see the claim the trigger made earlier in the same statement.
CREATE FUNCTION @S.zentrova_owned_businesses() RETURNS text[] LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  RETURN (SELECT coalesce(array_agg(b.id), '{}') FROM @S.zentrova_business b WHERE b.owner = session_user);
END $$;

CREATE FUNCTION @S.zentrova_staff_keys(op text) RETURNS text[] LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  RETURN coalesce((SELECT k.keys FROM @S.zentrova_access_key k
                    WHERE k.uid = session_user AND k.op = zentrova_staff_keys.op), '{}');
END $$;

-- Per row and volatile, for business roots only: a claim made by the trigger a moment ago in
-- this very statement is seen.
CREATE FUNCTION @S.zentrova_owns_now(business text) RETURNS boolean LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  RETURN EXISTS (SELECT FROM @S.zentrova_business b WHERE b.id = zentrova_owns_now.business AND b.owner = session_user);
END $$;

-- Whether this transaction began a commit (and so holds the commit lock, which is taken from
-- whoever sits on it too long). Rows are locked for update only then: nobody can hold a row
-- another device's commit is waiting for from outside one.
CREATE FUNCTION @S.zentrova_in_commit() RETURNS boolean LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE x bigint := pg_catalog.txid_current_if_assigned();
BEGIN
  RETURN x IS NOT NULL AND EXISTS (SELECT FROM @S.docstore_commit c WHERE c.txid = x);
END $$;

-- The commit turn an account takes (see docstore_commit_begin): its business's, so that
-- someone holding a commit open stalls only their own business. Null for an account without
-- one yet: it takes a turn of its own.
CREATE FUNCTION @S.zentrova_commit_turn() RETURNS text LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  PERFORM @S.zentrova_end_runaways();
  RETURN coalesce((SELECT a.staff_business FROM @S.zentrova_account a WHERE a.uid = session_user),
                  (SELECT min(b.id) FROM @S.zentrova_business b WHERE b.owner = session_user));
END $$;

-- Connections of the shop's logins that hold on longer than the application ever does are
-- ended: a transaction idle past a minute, a statement running past two and a half, a
-- transaction open past ten, or a hoard of locks (the application takes no advisory locks,
-- and the lock table they fill is the whole server's: nobody could even connect). A login
-- may lift every timeout it is given, so the server's functions every device calls often (a
-- commit's turn, the sign-in check, the minute's session check) look. The limits are the
-- store's (`docstore_meta`), for tests.
CREATE FUNCTION @S.zentrova_end_runaways() RETURNS void LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE idle interval; busy interval; open_for interval; hoard bigint; now_at timestamptz := clock_timestamp(); p int;
BEGIN
  SELECT make_interval(secs => coalesce(max(m.value) FILTER (WHERE m.key = 'limit_idle_seconds'), '60')::float8),
         make_interval(secs => coalesce(max(m.value) FILTER (WHERE m.key = 'limit_statement_seconds'), '150')::float8),
         make_interval(secs => coalesce(max(m.value) FILTER (WHERE m.key = 'limit_transaction_seconds'), '600')::float8),
         coalesce(max(m.value) FILTER (WHERE m.key = 'limit_locks'), '100')::bigint
    INTO idle, busy, open_for, hoard
    FROM @S.docstore_meta m WHERE pg_catalog.left(m.key, 6) = 'limit_';
  -- What sessions do is read afresh: a transaction otherwise keeps its first look.
  PERFORM pg_catalog.pg_stat_clear_snapshot();
  FOR p IN SELECT a.pid FROM pg_catalog.pg_stat_activity a
    WHERE a.pid <> pg_catalog.pg_backend_pid() AND a.backend_type = 'client backend'
      -- Looked up, not asked of pg_has_role: a login just dropped may still have a session here.
      AND (a.usename = 'zentrova_device' OR a.usesysid IN (
            SELECT m.member FROM pg_catalog.pg_auth_members m
             WHERE m.roleid = (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = 'zentrova_member')))
      AND ((a.state LIKE 'idle in transaction%' AND a.state_change < now_at - idle)
           OR (a.state = 'active' AND a.query_start < now_at - busy)
           OR a.xact_start < now_at - open_for
           OR a.pid IN (SELECT l.pid FROM pg_catalog.pg_locks l WHERE l.pid IS NOT NULL
                         GROUP BY l.pid HAVING count(*) > hoard)) LOOP
    -- Waited for (a second at most), so that a hoard's locks are free when the caller goes on.
    -- An administrator not (yet) allowed to end others' connections fails no one's save.
    BEGIN
      PERFORM pg_catalog.pg_terminate_backend(p, 1000);
    EXCEPTION WHEN insufficient_privilege THEN NULL;
    END;
  END LOOP;
END $$;

-- The limits a login starts every session with, and how many connections it may hold (which
-- it cannot change: only a role that may create roles can). A member can lift the session
-- limits for themselves; each sign-in and every run of the set-up sets them back, and
-- zentrova_end_runaways ends what goes past them.
-- A login's own defaults (here and for every database) go one by one: PostgreSQL lets no
-- function like this one touch a stored "role" or "session_authorization", which would fail a
-- RESET ALL and with it every sign-in. Those two stay for the set-up to clear (it runs as the
-- administrator itself); a device's connection pins them meanwhile. One that cannot go (a
-- superuser's) is left for the set-up to name.
CREATE FUNCTION @S.zentrova_pin_limits(account text, connections int) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE s record;
BEGIN
  EXECUTE pg_catalog.format('ALTER ROLE %I CONNECTION LIMIT %s', account, connections);
  FOR s IN SELECT x.setdatabase AS db, pg_catalog.split_part(c, '=', 1) AS name
             FROM pg_catalog.pg_db_role_setting x, pg_catalog.unnest(x.setconfig) c
            WHERE x.setrole = (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = account)
              AND x.setdatabase IN (0, (SELECT d.oid FROM pg_catalog.pg_database d
                                         WHERE d.datname = pg_catalog.current_database())) LOOP
    CONTINUE WHEN pg_catalog.lower(s.name) IN ('role', 'session_authorization');
    BEGIN
      IF s.db = 0 THEN
        EXECUTE pg_catalog.format('ALTER ROLE %I RESET %I', account, s.name);
      ELSE
        EXECUTE pg_catalog.format('ALTER ROLE %I IN DATABASE %I RESET %I', account, pg_catalog.current_database(), s.name);
      END IF;
    EXCEPTION WHEN OTHERS THEN NULL;
    END;
  END LOOP;
  EXECUTE pg_catalog.format('ALTER ROLE %I SET statement_timeout = %L', account, '120s');
  EXECUTE pg_catalog.format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', account, '60s');
  EXECUTE pg_catalog.format('ALTER ROLE %I SET lock_timeout = %L', account, '10s');
END $$;

-- Whether a login's own defaults are exactly what zentrova_pin_limits gives it (here and for
-- every database): anything else it gave itself (read-only transactions, another search path,
-- a timeout of a millisecond, a library to load) goes again. A stored role or session
-- authorization is no reason: this function could not clear it, and connections pin both.
CREATE FUNCTION @S.zentrova_settings_pinned(account text) RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
  SELECT coalesce((SELECT array_agg(c ORDER BY c COLLATE "C")
                     FROM pg_catalog.pg_db_role_setting s, pg_catalog.unnest(s.setconfig) c
                    WHERE s.setrole = (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = account)
                      AND s.setdatabase IN (0, (SELECT d.oid FROM pg_catalog.pg_database d
                                                 WHERE d.datname = pg_catalog.current_database()))
                      AND pg_catalog.lower(pg_catalog.split_part(c, '=', 1)) NOT IN ('role', 'session_authorization')), '{}')
         = ARRAY['idle_in_transaction_session_timeout=60s', 'lock_timeout=10s', 'statement_timeout=120s'] $$;

CREATE FUNCTION @S.zentrova_is_admin() RETURNS boolean LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  RETURN EXISTS (SELECT FROM @S.zentrova_admin a WHERE a.uid = session_user);
END $$;

-- The store's rows carry what the rules compare, in indexed columns the server fills; the
-- rules are plain comparisons with per-statement lists (init plans), never per-row calls.
ALTER TABLE @S.docs ADD COLUMN IF NOT EXISTS business text, ADD COLUMN IF NOT EXISTS bkey text,
  ADD COLUMN IF NOT EXISTS buser text, ADD COLUMN IF NOT EXISTS payer text;
CREATE INDEX IF NOT EXISTS docs_business ON @S.docs(business);
CREATE INDEX IF NOT EXISTS docs_bkey ON @S.docs(bkey);
CREATE INDEX IF NOT EXISTS docs_buser ON @S.docs(buser);
ALTER TABLE @S.docs DISABLE TRIGGER docs_fill;
UPDATE @S.docs SET business = @S.zentrova_row_business(parent, id), bkey = @S.zentrova_doc_key(parent, id, data),
                   buser = @S.zentrova_doc_user(parent)
 WHERE (business, bkey, buser) IS DISTINCT FROM
       (@S.zentrova_row_business(parent, id), @S.zentrova_doc_key(parent, id, data), @S.zentrova_doc_user(parent));
-- Memberships planted in a stranger's folder before this check existed are withdrawn, as a
-- commit of their own so that every device hears of it.
WITH planted AS (
  SELECT h FROM @S.docs
   WHERE data IS NOT NULL AND buser IS NOT NULL AND business IS NULL
     AND @S.zentrova_doc_business(parent, id) IS NOT NULL),
head AS (
  UPDATE @S.docstore_head SET seq = seq + 1 WHERE EXISTS (SELECT FROM planted) RETURNING seq)
UPDATE @S.docs d SET data = NULL, version = head.seq FROM head WHERE d.h IN (SELECT h FROM planted);
-- So are rows whose contents no device can read (the server refuses them now): their owner
-- could neither see nor remove them.
WITH unreadable AS (
  SELECT h FROM @S.docs WHERE data IS NOT NULL AND NOT @S.docstore_decodes(data)),
head AS (
  UPDATE @S.docstore_head SET seq = seq + 1 WHERE EXISTS (SELECT FROM unreadable) RETURNING seq)
UPDATE @S.docs d SET data = NULL, version = head.seq FROM head WHERE d.h IN (SELECT h FROM unreadable);
ALTER TABLE @S.docs ENABLE TRIGGER docs_fill;
CREATE TRIGGER docs_access BEFORE INSERT OR UPDATE ON @S.docs FOR EACH ROW EXECUTE FUNCTION @S.zentrova_fill_access();

-- What each business (or each login without one) keeps on the server and has written lately:
-- bounded so that no member fills the server's disk (the numbers are `quota_…` keys of
-- docstore_meta when the operator raised them). A row counts its path and contents; a
-- business's rows count against it, a shared one against its last writer. Each login's own
-- writes of the hour count too (key "by:" and the login), under a bound below the business's:
-- one member's flood stops that member, and the business's bound never stops its owner.
-- What each login is charged with of what is kept ("by:" rows' `bytes`, from `docs.writer`)
-- shows who filled a business; its last share (`quota_owner_reserve_bytes`) only the owner
-- may fill, so staff never stop the owner's saves or tidying.
-- Days are Turkey's (UTC+3 all year), worked out from the absolute time: no session's time
-- zone moves them.
CREATE TABLE IF NOT EXISTS @S.zentrova_usage(
  key text PRIMARY KEY, bytes bigint NOT NULL DEFAULT 0,
  hour_start timestamptz NOT NULL DEFAULT now(), hour_bytes bigint NOT NULL DEFAULT 0,
  day date NOT NULL DEFAULT current_date, day_entries int NOT NULL DEFAULT 0);
REVOKE ALL ON @S.zentrova_usage FROM PUBLIC;
-- Filled by the row trigger from the writing session; members may not write it. Rows kept from
-- before it was counted are charged to nobody until someone grows them.
ALTER TABLE @S.docs ADD COLUMN IF NOT EXISTS writer text;
DELETE FROM @S.zentrova_usage;
INSERT INTO @S.zentrova_usage(key, bytes)
SELECT coalesce(d.business, d.payer), sum(length(d.parent) + length(d.id) + coalesce(length(d.data), 0))
  FROM @S.docs d WHERE coalesce(d.business, d.payer) IS NOT NULL GROUP BY 1
UNION ALL
SELECT 'by:' || d.writer, sum(length(d.parent) + length(d.id) + coalesce(length(d.data), 0))
  FROM @S.docs d WHERE d.writer IS NOT NULL GROUP BY d.writer;

-- Every row written is counted where it lands and against its writer, and a member's write
-- refused past a bound. A removal counts toward the hour like any write but is never refused:
-- only what exists can be removed (the store keeps nothing for the removal of anything else),
-- and its deletion row is smaller than the row was, so removals cannot outgrow the writes that
-- made what they remove. A rewrite that shrinks a row passes the bounds of what is kept but
-- not those of the hour, else shrinking rewrites would write unbounded.
CREATE FUNCTION @S.zentrova_count_write() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE k text; size bigint; was bigint := 0; was_key text; fresh int := 0; mine bigint; old_size bigint := 0;
        charged bigint; own_charge bigint := 0;
        today date := make_date(1970, 1, 1) + floor((extract(epoch FROM now()) + 10800) / 86400)::int;
        u @S.zentrova_usage; stored_max bigint; hour_max bigint; login_max bigint; entries_max int; reserve bigint;
        why text;
        -- The administrator (restoring, seeding) is not bounded, nor counted per login by the hour.
        member boolean := pg_catalog.pg_has_role(session_user, 'zentrova_member', 'MEMBER');
BEGIN
  k := coalesce(NEW.business, NEW.payer);
  size := length(NEW.parent) + length(NEW.id) + coalesce(length(NEW.data), 0);
  IF TG_OP = 'UPDATE' THEN
    was_key := coalesce(OLD.business, OLD.payer);
    old_size := length(OLD.parent) + length(OLD.id) + coalesce(length(OLD.data), 0);
    was := old_size;
    IF was_key IS DISTINCT FROM k THEN
      UPDATE @S.zentrova_usage x SET bytes = x.bytes - was WHERE x.key = was_key;
      was := 0;
    END IF;
  ELSIF NEW.parent = 'barcodeCatalog'::bytea THEN
    fresh := 1;
  END IF;
  -- The row's charge (docs.writer, filled by zentrova_fill_access): moved whole when it changes
  -- hands, else what the row grew or shrank by.
  charged := CASE WHEN NEW.writer IS NULL THEN 0 ELSE size END;
  IF TG_OP = 'UPDATE' AND OLD.writer IS NOT NULL THEN
    IF OLD.writer = NEW.writer THEN
      charged := size - old_size;
    ELSE
      UPDATE @S.zentrova_usage x SET bytes = x.bytes - old_size WHERE x.key = 'by:' || OLD.writer;
    END IF;
  END IF;
  IF member AND NEW.writer = session_user THEN
    own_charge := charged;
  ELSIF charged <> 0 THEN
    INSERT INTO @S.zentrova_usage AS x (key, bytes) VALUES ('by:' || NEW.writer, charged)
    ON CONFLICT (key) DO UPDATE SET bytes = x.bytes + EXCLUDED.bytes;
  END IF;
  IF member THEN
    UPDATE @S.zentrova_usage x
       SET hour_bytes = CASE WHEN x.hour_start > now() - interval '1 hour' THEN x.hour_bytes ELSE 0 END + size,
           hour_start = CASE WHEN x.hour_start > now() - interval '1 hour' THEN x.hour_start ELSE now() END,
           bytes = x.bytes + own_charge
     WHERE x.key = 'by:' || session_user RETURNING x.hour_bytes INTO mine;
    IF NOT FOUND THEN
      INSERT INTO @S.zentrova_usage AS x (key, bytes, hour_bytes) VALUES ('by:' || session_user, own_charge, size)
      ON CONFLICT (key) DO UPDATE SET bytes = x.bytes + EXCLUDED.bytes, hour_bytes = x.hour_bytes + EXCLUDED.hour_bytes
      RETURNING x.hour_bytes INTO mine;
    END IF;
  END IF;
  IF k IS NULL THEN RETURN NULL; END IF;
  UPDATE @S.zentrova_usage x SET bytes = x.bytes + size - was,
         hour_bytes = CASE WHEN x.hour_start > now() - interval '1 hour' THEN x.hour_bytes ELSE 0 END + size,
         hour_start = CASE WHEN x.hour_start > now() - interval '1 hour' THEN x.hour_start ELSE now() END,
         day_entries = CASE WHEN x.day = today THEN x.day_entries ELSE 0 END + fresh,
         day = today
   WHERE x.key = k RETURNING x.* INTO u;
  IF NOT FOUND THEN
    INSERT INTO @S.zentrova_usage AS x (key, bytes, hour_bytes, day, day_entries) VALUES (k, size - was, size, today, fresh)
    ON CONFLICT (key) DO UPDATE SET bytes = x.bytes + EXCLUDED.bytes, hour_bytes = x.hour_bytes + EXCLUDED.hour_bytes,
                                    day_entries = x.day_entries + EXCLUDED.day_entries
    RETURNING x.* INTO u;
  END IF;
  IF NOT member OR NEW.data IS NULL THEN RETURN NULL; END IF;
  SELECT coalesce(max(m.value) FILTER (WHERE m.key = 'quota_stored_bytes'), '2147483648')::bigint,
         coalesce(max(m.value) FILTER (WHERE m.key = 'quota_hour_bytes'), '536870912')::bigint,
         coalesce(max(m.value) FILTER (WHERE m.key = 'quota_login_hour_bytes'), '402653184')::bigint,
         coalesce(max(m.value) FILTER (WHERE m.key = 'quota_catalog_entries_per_day'), '25000')::int,
         coalesce(max(m.value) FILTER (WHERE m.key = 'quota_owner_reserve_bytes'), '536870912')::bigint
    INTO stored_max, hour_max, login_max, entries_max, reserve
    FROM @S.docstore_meta m WHERE m.key LIKE 'quota%';
  IF size > was AND u.bytes > stored_max THEN
    why := pg_catalog.format('İşletmenin sunucuda kaplayabileceği alan (%s) doldu; kayıt yapılmadı. Sunucuyu yöneten '
                             'kişi bu sınırı yükseltebilir.', pg_catalog.pg_size_pretty(stored_max));
  ELSIF size > was AND u.bytes > stored_max - reserve AND k <> session_user
        AND NOT EXISTS (SELECT FROM @S.zentrova_business b WHERE b.id = k AND b.owner = session_user) THEN
    -- The last share is the owner's: room to go on working and to remove what staff wrote.
    why := pg_catalog.format('İşletmenin sunucuda personele ayrılan alanı (%s) doldu; kayıt yapılmadı. Kalan %s '
                             'işletme sahibinin: sahibi kayıt silerek yer açabilir ya da sunucuyu yöneten kişi sınırı '
                             'yükseltebilir.', pg_catalog.pg_size_pretty(greatest(stored_max - reserve, 0)),
                             pg_catalog.pg_size_pretty(least(reserve, stored_max)));
  ELSIF mine > login_max THEN
    why := pg_catalog.format('Bu hesap son bir saatte sunucuya izin verilenden fazla veri (%s) yazdı; kayıt yapılmadı. '
                             'Bir saat içinde yeniden deneyin ya da sunucuyu yöneten kişiye başvurun.',
                             pg_catalog.pg_size_pretty(login_max));
  ELSIF fresh = 1 AND u.day_entries > entries_max THEN
    why := pg_catalog.format('Ortak barkod kataloğuna bir günde eklenebilecek %s kayıt bugün doldu; kayıt yapılmadı. '
                             'Yarın yeniden deneyin ya da sunucuyu yöneten kişiye başvurun.', entries_max);
  ELSIF u.hour_bytes > hour_max THEN
    -- The business's owner is held only to their own bound.
    IF NOT EXISTS (SELECT FROM @S.zentrova_business b WHERE b.id = k AND b.owner = session_user) THEN
      why := pg_catalog.format('Bu işletme son bir saatte sunucuya izin verilenden fazla veri (%s) yazdı; kayıt yapılmadı. '
                               'Bir saat içinde yeniden deneyin ya da sunucuyu yöneten kişiye başvurun.',
                               pg_catalog.pg_size_pretty(hour_max));
    END IF;
  END IF;
  IF why IS NOT NULL THEN
    RAISE EXCEPTION 'quota-exceeded' USING ERRCODE = 'program_limit_exceeded', DETAIL = why;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER docs_usage AFTER INSERT OR UPDATE ON @S.docs FOR EACH ROW EXECUTE FUNCTION @S.zentrova_count_write();

-- Rows that go (old deletions the store prunes, the administrator's removals) give their room back.
CREATE FUNCTION @S.zentrova_count_removal() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  UPDATE @S.zentrova_usage x SET bytes = x.bytes - g.size
    FROM (SELECT coalesce(o.business, o.payer) AS k,
                 sum(length(o.parent) + length(o.id) + coalesce(length(o.data), 0)) AS size
            FROM gone o GROUP BY 1
          UNION ALL
          SELECT 'by:' || o.writer, sum(length(o.parent) + length(o.id) + coalesce(length(o.data), 0))
            FROM gone o WHERE o.writer IS NOT NULL GROUP BY o.writer) g
   WHERE x.key = g.k;
  RETURN NULL;
END $$;
CREATE TRIGGER docs_removed AFTER DELETE ON @S.docs REFERENCING OLD TABLE AS gone
  FOR EACH STATEMENT EXECUTE FUNCTION @S.zentrova_count_removal();

-- Who filled a business: what each of its logins (the owner first, then its staff) is charged
-- with of what it keeps, and wrote in the current hour; a last row without a login holds the
-- rest (rows kept from before logins were charged, the administrator's, removed accounts').
-- For the business's owner, and for the administrator.
CREATE FUNCTION @S.zentrova_business_usage(of_business text)
RETURNS TABLE(login text, address text, stored_bytes bigint, hour_bytes bigint) LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  IF pg_catalog.pg_has_role(session_user, 'zentrova_member', 'MEMBER') AND NOT EXISTS (
      SELECT FROM @S.zentrova_business b WHERE b.id = of_business AND b.owner = session_user) THEN
    RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501',
      DETAIL = 'İşletmenin sunucuda kapladığı alanı yalnızca sahibi görebilir.';
  END IF;
  RETURN QUERY
  WITH logins AS (
    SELECT a.uid, a.email, 0 AS rank FROM @S.zentrova_business b JOIN @S.zentrova_account a ON a.uid = b.owner
     WHERE b.id = of_business
    UNION ALL
    SELECT a.uid, a.email, 1 FROM @S.zentrova_account a WHERE a.staff_business = of_business),
  charged AS (
    SELECT l.uid, l.email, l.rank, coalesce(u.bytes, 0) AS kept,
           CASE WHEN u.hour_start > now() - interval '1 hour' THEN u.hour_bytes ELSE 0 END AS hour
      FROM logins l LEFT JOIN @S.zentrova_usage u ON u.key = 'by:' || l.uid)
  SELECT r.uid, r.email, r.kept, r.hour FROM (
    SELECT c.uid, c.email, c.rank, c.kept, c.hour FROM charged c
    UNION ALL
    SELECT NULL, NULL, 2, greatest(coalesce((SELECT t.bytes FROM @S.zentrova_usage t WHERE t.key = of_business), 0)
                                   - (SELECT coalesce(sum(c1.kept), 0) FROM charged c1), 0)::bigint, NULL::bigint) r
  ORDER BY r.rank, r.email;
END $$;

ALTER TABLE @S.docs ENABLE ROW LEVEL SECURITY;
ALTER TABLE @S.docstore_meta ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON @S.docs, @S.docstore_meta, @S.docstore_head FROM zentrova_member, zentrova_device;
-- The store's bookkeeping (the commit counter, the pruning mark, deletion rows) changes only
-- through the store's functions. Members write documents' paths and contents; the server
-- fills in the rest. The store's schema need not be public (the administrator's own comes
-- first on its search path): the accounts may look into it.
GRANT USAGE ON SCHEMA @S TO zentrova_member, zentrova_device;
GRANT SELECT ON @S.docstore_meta, @S.docstore_head, @S.docs TO zentrova_member, zentrova_device;
GRANT INSERT (parent, id, data), UPDATE (data) ON @S.docs TO zentrova_member;
GRANT EXECUTE ON FUNCTION @S.docstore_commit_begin(uuid), @S.docstore_commit_finish(uuid), @S.docstore_commit_check(bytea, bigint),
  @S.docstore_commit_landed(uuid) TO zentrova_member;
CREATE POLICY meta_read ON @S.docstore_meta FOR SELECT USING (true);

CREATE POLICY docs_device_read ON @S.docs FOR SELECT TO zentrova_device
  USING (parent IN ('businessDirectory'::bytea, 'barcodeCatalog'::bytea));
CREATE POLICY docs_member_read ON @S.docs FOR SELECT TO zentrova_member USING (
  business = ANY ((SELECT @S.zentrova_owned_businesses())::text[])
  OR bkey = ANY ((SELECT @S.zentrova_staff_keys('read'))::text[])
  OR buser = session_user
  OR parent IN ('businessDirectory'::bytea, 'barcodeCatalog'::bytea)
  OR (parent = 'platform_feedback'::bytea AND (SELECT @S.zentrova_is_admin()))
  OR (parent = 'businesses'::bytea AND @S.zentrova_owns_now(business)));
CREATE POLICY docs_member_insert ON @S.docs FOR INSERT TO zentrova_member WITH CHECK (
  -- A business root or directory entry: the claim trigger has made sure it is the writer's.
  (parent IN ('businesses'::bytea, 'businessDirectory'::bytea) AND data IS NOT NULL)
  OR business = ANY ((SELECT @S.zentrova_owned_businesses())::text[])
  OR (data IS NOT NULL AND bkey = ANY ((SELECT @S.zentrova_staff_keys('write'))::text[]))
  -- A deletion is an upsert too: its proposed row is checked here first.
  OR (data IS NULL AND bkey = ANY ((SELECT @S.zentrova_staff_keys('delete'))::text[]))
  OR (data IS NOT NULL AND parent IN ('barcodeCatalog'::bytea, 'account_deletion_requests'::bytea)));
CREATE POLICY docs_member_update ON @S.docs FOR UPDATE TO zentrova_member USING (
  -- Also what SELECT … FOR UPDATE / FOR SHARE may lock: only inside a commit.
  (SELECT @S.zentrova_in_commit()) AND (
  business = ANY ((SELECT @S.zentrova_owned_businesses())::text[])
  OR bkey = ANY ((SELECT @S.zentrova_staff_keys('write'))::text[])
  OR parent IN ('barcodeCatalog'::bytea, 'account_deletion_requests'::bytea)))
WITH CHECK (
  business = ANY ((SELECT @S.zentrova_owned_businesses())::text[])
  OR (data IS NOT NULL AND bkey = ANY ((SELECT @S.zentrova_staff_keys('write'))::text[]))
  OR (data IS NULL AND bkey = ANY ((SELECT @S.zentrova_staff_keys('delete'))::text[]))
  OR (data IS NOT NULL AND parent IN ('barcodeCatalog'::bytea, 'account_deletion_requests'::bytea)));

-- Whether an account may sign in now; a member who may not loses their connections. (A
-- run of failed sign-ins is kept apart: it never closes the login itself.)
CREATE FUNCTION @S.zentrova_sync_login(account text) RETURNS boolean LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE a @S.zentrova_account; member_ok boolean; can boolean;
BEGIN
  SELECT * INTO a FROM @S.zentrova_account x WHERE x.uid = account;
  IF NOT FOUND THEN RETURN false; END IF;
  member_ok := NOT a.disabled AND (a.staff_business IS NULL OR EXISTS (
    SELECT FROM @S.zentrova_member m WHERE m.business = a.staff_business AND m.uid = account AND m.active));
  SELECT r.rolcanlogin INTO can FROM pg_catalog.pg_roles r WHERE r.rolname = account;
  IF can IS DISTINCT FROM member_ok THEN
    EXECUTE pg_catalog.format('ALTER ROLE %I %s', account, CASE WHEN member_ok THEN 'LOGIN' ELSE 'NOLOGIN' END);
  END IF;
  IF NOT member_ok THEN
    PERFORM pg_catalog.pg_terminate_backend(s.pid) FROM pg_catalog.pg_stat_activity s
     WHERE s.usename = account AND s.pid <> pg_catalog.pg_backend_pid();
  END IF;
  RETURN member_ok;
END $$;

-- Writes the store makes that the access tables follow: a business root or directory entry
-- written by an account claims the business for it (when nobody has; else it is refused); a
-- member document written by the owner sets the member's permissions and status, and its
-- deletion removes the member; a member may stamp only `lastLoginAt` on their own document.
CREATE FUNCTION @S.zentrova_follow_doc() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE parts text[]; b text; who text := session_user; target text; owner_uid text; a @S.zentrova_account;
BEGIN
  IF NOT EXISTS (SELECT FROM @S.zentrova_account x WHERE x.uid = who) THEN RETURN NEW; END IF;
  IF TG_WHEN = 'BEFORE' THEN
    IF NEW.parent IN ('businesses'::bytea, 'businessDirectory'::bytea) THEN
      b := convert_from(NEW.id, 'UTF8');
      SELECT x.owner INTO owner_uid FROM @S.zentrova_business x WHERE x.id = b;
      -- A business is claimed once, by an owner's account that has none, under a real
      -- six-digit id; staff never claim one.
      IF owner_uid IS NULL THEN
        IF b !~ '^[0-9]{6}$' THEN
          RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501', DETAIL = 'İşletme numarası altı haneli olmalı.';
        END IF;
        IF EXISTS (SELECT FROM @S.zentrova_account x WHERE x.uid = who AND x.staff_business IS NOT NULL)
           OR EXISTS (SELECT FROM @S.zentrova_business x WHERE x.owner = who) THEN
          RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501',
            DETAIL = 'Bir hesap yalnızca bir işletme açabilir; personel hesabı hiç açamaz.';
        END IF;
        INSERT INTO @S.zentrova_business(id, owner) VALUES (b, who) ON CONFLICT DO NOTHING;
        SELECT x.owner INTO owner_uid FROM @S.zentrova_business x WHERE x.id = b;
      END IF;
      IF owner_uid <> who THEN
        RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501', DETAIL = 'Bu işletme başka bir hesabın.';
      END IF;
      NEW.business := b;
    END IF;
    RETURN NEW;
  END IF;
  parts := string_to_array(convert_from(NEW.parent, 'UTF8'), '/');
  IF cardinality(parts) <> 3 OR parts[1] <> 'businesses' OR parts[3] <> 'members' THEN RETURN NEW; END IF;
  b := parts[2];
  target := convert_from(NEW.id, 'UTF8');
  SELECT x.owner INTO owner_uid FROM @S.zentrova_business x WHERE x.id = b;
  IF owner_uid IS DISTINCT FROM who THEN
    -- Only a member's own sign-in stamp gets here past the policies.
    IF TG_OP = 'INSERT' OR target <> who OR NEW.data IS NULL
       OR array(SELECT f FROM unnest(@S.zentrova_doc_fields(OLD.data)) f WHERE f NOT LIKE 'lastLoginAt=%' ORDER BY f)
          IS DISTINCT FROM
          array(SELECT f FROM unnest(@S.zentrova_doc_fields(NEW.data)) f WHERE f NOT LIKE 'lastLoginAt=%' ORDER BY f) THEN
      RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501',
        DETAIL = 'Personel bilgisini yalnızca işletme sahibi değiştirebilir.';
    END IF;
    RETURN NEW;
  END IF;
  SELECT * INTO a FROM @S.zentrova_account x WHERE x.uid = target;
  IF NOT FOUND OR a.staff_business IS DISTINCT FROM b THEN RETURN NEW; END IF;
  IF NEW.data IS NULL THEN
    DELETE FROM @S.zentrova_member m WHERE m.business = b AND m.uid = target;
  ELSE
    INSERT INTO @S.zentrova_member(business, uid, active, permissions)
    VALUES (b, target, coalesce(@S.zentrova_doc_string(NEW.data, 'status'), 'active') = 'active',
            @S.zentrova_doc_true_keys(NEW.data, 'permissions'))
    ON CONFLICT (business, uid) DO UPDATE SET active = EXCLUDED.active, permissions = EXCLUDED.permissions;
  END IF;
  PERFORM @S.zentrova_sync_login(target);
  RETURN NEW;
END $$;
-- Only the rows they are about: business roots, directory entries and member documents.
CREATE TRIGGER docs_claim BEFORE INSERT ON @S.docs FOR EACH ROW
  WHEN (NEW.parent IN ('businesses'::bytea, 'businessDirectory'::bytea))
  EXECUTE FUNCTION @S.zentrova_follow_doc();
CREATE TRIGGER docs_members AFTER INSERT OR UPDATE ON @S.docs FOR EACH ROW
  WHEN (convert_from(NEW.parent, 'UTF8') LIKE 'businesses/%/members')
  EXECUTE FUNCTION @S.zentrova_follow_doc();

-- HMAC-SHA-256, made of the server's own sha256.
CREATE FUNCTION @S.zentrova_hmac(key bytea, message bytea) RETURNS bytea LANGUAGE plpgsql IMMUTABLE STRICT
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE k bytea := key; inner_pad bytea; outer_pad bytea;
BEGIN
  IF length(k) > 64 THEN k := sha256(k); END IF;
  k := k || decode(repeat('00', 64 - length(k)), 'hex');
  inner_pad := k; outer_pad := k;
  FOR i IN 0..63 LOOP
    inner_pad := set_byte(inner_pad, i, get_byte(k, i) # 54);
    outer_pad := set_byte(outer_pad, i, get_byte(k, i) # 92);
  END LOOP;
  RETURN sha256(outer_pad || sha256(inner_pad || message));
END $$;

-- The login role a new account of an address gets: a keyed hash, so that nobody holding only
-- the list of roles can tell whose they are.
CREATE FUNCTION @S.zentrova_new_login_name(email text) RETURNS text LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
  SELECT 'zentrova_u_' || left(encode(@S.zentrova_hmac((SELECT s.value FROM @S.zentrova_secret s WHERE s.name = 'login'),
                                                       convert_to(current_database() || '/' || email, 'UTF8')), 'hex'), 32) $$;

CREATE FUNCTION @S.zentrova_proof_digest(proof text) RETURNS text LANGUAGE sql IMMUTABLE
SET search_path = pg_catalog, @S, pg_temp AS $$
  SELECT encode(sha256(convert_to(coalesce(proof, ''), 'UTF8')), 'hex') $$;

-- The login an address signs in as, told only to who shows the proof of its password (made
-- from the password on the device): an unknown address and a wrong password alike get null,
-- and count as a failed sign-in from there; a locked address is refused. An account opened
-- before proofs were kept is told without one until its next sign-in keeps one.
CREATE FUNCTION @S.zentrova_login_name(email text, proof text) RETURNS text LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE a @S.zentrova_account;
BEGIN
  PERFORM @S.zentrova_sign_in_check(email);
  SELECT * INTO a FROM @S.zentrova_account x WHERE x.email = zentrova_login_name.email;
  IF FOUND AND (a.lookup IS NULL OR a.lookup = @S.zentrova_proof_digest(proof)) THEN
    -- The account's own defaults go before it connects, not only once it has.
    IF NOT @S.zentrova_settings_pinned(a.uid) THEN PERFORM @S.zentrova_pin_limits(a.uid, 16); END IF;
    RETURN a.uid;
  END IF;
  PERFORM @S.zentrova_sign_in_failed(email);
  RETURN NULL;
END $$;

CREATE FUNCTION @S.zentrova_require_verifier(verifier text) RETURNS void LANGUAGE plpgsql IMMUTABLE
SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  IF verifier IS NULL OR verifier NOT LIKE 'SCRAM-SHA-256$%' THEN
    RAISE EXCEPTION 'invalid-argument' USING DETAIL = 'Parola doğrulayıcısı SCRAM-SHA-256 olmalı.';
  END IF;
END $$;

-- The business a staff address ("<6 digits>_<digits>@…") belongs to; null for others.
CREATE FUNCTION @S.zentrova_staff_business_of(email text) RETURNS text LANGUAGE sql IMMUTABLE
SET search_path = pg_catalog, @S, pg_temp AS $$
  SELECT CASE WHEN email ~ '^[0-9]{6}_[0-9]+@' THEN left(email, 6) END $$;

-- Opens an account. Owners sign up themselves (from a device's connection); a staff address
-- only the owner of its business may open. The password arrives as a SCRAM verifier.
CREATE FUNCTION @S.zentrova_create_account(email text, verifier text, proof text) RETURNS text LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE account text := @S.zentrova_new_login_name(email); staff text := @S.zentrova_staff_business_of(email);
BEGIN
  IF email IS NULL OR email <> lower(btrim(email)) OR position('@' IN email) < 2 OR octet_length(email) > 254 THEN
    RAISE EXCEPTION 'invalid-email';
  END IF;
  PERFORM @S.zentrova_require_verifier(verifier);
  IF staff IS NOT NULL AND NOT EXISTS (
      SELECT FROM @S.zentrova_business b WHERE b.id = staff AND b.owner = session_user) THEN
    RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501',
      DETAIL = 'Personel hesabını yalnızca işletme sahibi açabilir.';
  END IF;
  IF EXISTS (SELECT FROM @S.zentrova_account a WHERE a.email = zentrova_create_account.email)
     OR EXISTS (SELECT FROM pg_catalog.pg_roles r WHERE r.rolname = account) THEN
    RAISE EXCEPTION 'email-already-in-use';
  END IF;
  -- Open sign-up is paced per network address: five owners an hour from one computer.
  IF staff IS NULL THEN
    DELETE FROM @S.zentrova_sign_up s WHERE s.ctid = ANY (ARRAY(
      SELECT x.ctid FROM @S.zentrova_sign_up x WHERE x.at <= now() - interval '1 hour' FOR UPDATE SKIP LOCKED));
    IF (SELECT count(*) FROM @S.zentrova_sign_up s WHERE s.address = @S.zentrova_client_address()) >= 5 THEN
      RAISE EXCEPTION 'too-many-requests'
        USING DETAIL = 'Bu bilgisayardan bir saatte en fazla beş hesap açılabilir; bir saat sonra tekrar dene.';
    END IF;
    INSERT INTO @S.zentrova_sign_up VALUES (@S.zentrova_client_address(), now());
  END IF;
  IF proof IS NULL OR length(proof) < 32 THEN RAISE EXCEPTION 'invalid-argument' USING DETAIL = 'Parola kanıtı eksik.'; END IF;
  INSERT INTO @S.zentrova_account(uid, email, staff_business, lookup)
  VALUES (account, email, staff, @S.zentrova_proof_digest(proof));
  -- A staff account opens for sign-in once its member document says so.
  EXECUTE pg_catalog.format('CREATE ROLE %I %s PASSWORD %L IN ROLE zentrova_member', account,
                            CASE WHEN staff IS NULL THEN 'LOGIN' ELSE 'NOLOGIN' END, verifier);
  PERFORM @S.zentrova_pin_limits(account, 16);
  RETURN account;
END $$;

-- The owner's checks over one of their business's staff accounts.
CREATE FUNCTION @S.zentrova_owned_staff(account text) RETURNS @S.zentrova_account LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE a @S.zentrova_account;
BEGIN
  SELECT * INTO a FROM @S.zentrova_account x WHERE x.uid = account;
  IF NOT FOUND THEN RAISE EXCEPTION 'user-not-found'; END IF;
  IF a.staff_business IS NULL OR NOT EXISTS (
      SELECT FROM @S.zentrova_business b WHERE b.id = a.staff_business AND b.owner = session_user) THEN
    RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501',
      DETAIL = 'Bu hesap üzerinde yalnızca işletmenin sahibi işlem yapabilir.';
  END IF;
  RETURN a;
END $$;

-- Removes a staff account of the caller's business that never became a member (an undone
-- creation).
CREATE FUNCTION @S.zentrova_delete_account(account text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE a @S.zentrova_account := @S.zentrova_owned_staff(account);
BEGIN
  IF EXISTS (SELECT FROM @S.zentrova_member m WHERE m.uid = account) THEN
    RAISE EXCEPTION 'failed-precondition' USING DETAIL = 'Hesabın personel kaydı hâlâ duruyor.';
  END IF;
  PERFORM pg_catalog.pg_terminate_backend(s.pid) FROM pg_catalog.pg_stat_activity s WHERE s.usename = account;
  DELETE FROM @S.zentrova_account x WHERE x.uid = account;
  EXECUTE pg_catalog.format('DROP ROLE %I', account);
END $$;

-- Suspends a staff account of the caller's business: it can no longer sign in, and its open
-- connections end. Its member document, if any, is the owner's to remove.
CREATE FUNCTION @S.zentrova_disable_account(account text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE a @S.zentrova_account := @S.zentrova_owned_staff(account);
BEGIN
  UPDATE @S.zentrova_account x SET disabled = true WHERE x.uid = account;
  PERFORM @S.zentrova_sync_login(account);
END $$;

-- Gives a disabled staff account of the caller's business a new password and its use back.
CREATE FUNCTION @S.zentrova_reenable_account(email text, verifier text, proof text) RETURNS text LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE a @S.zentrova_account;
BEGIN
  PERFORM @S.zentrova_require_verifier(verifier);
  SELECT * INTO a FROM @S.zentrova_account x WHERE x.email = zentrova_reenable_account.email;
  IF NOT FOUND THEN RAISE EXCEPTION 'user-not-found'; END IF;
  PERFORM @S.zentrova_owned_staff(a.uid);
  IF NOT a.disabled THEN RAISE EXCEPTION 'email-already-in-use'; END IF;
  EXECUTE pg_catalog.format('ALTER ROLE %I PASSWORD %L', a.uid, verifier);
  IF proof IS NULL OR length(proof) < 32 THEN RAISE EXCEPTION 'invalid-argument' USING DETAIL = 'Parola kanıtı eksik.'; END IF;
  UPDATE @S.zentrova_account x SET disabled = false, lookup = @S.zentrova_proof_digest(proof) WHERE x.uid = a.uid;
  DELETE FROM @S.zentrova_sign_in_failure f WHERE f.email = a.email;
  DELETE FROM @S.zentrova_sign_in_lock l WHERE l.email = a.email;
  PERFORM @S.zentrova_sync_login(a.uid);
  RETURN a.uid;
END $$;

-- Where the caller's connection comes from ("local" over the server's own socket).
CREATE FUNCTION @S.zentrova_client_address() RETURNS text LANGUAGE sql STABLE
SET search_path = pg_catalog, @S, pg_temp AS $$
  SELECT coalesce(host(inet_client_addr()), 'local') $$;

-- Failed sign-ins per address and network address, kept here so that every device counts
-- the same: five within 15 minutes lock that address from there for 15 minutes. A lock
-- that ran out is forgotten by the next attempt.
CREATE FUNCTION @S.zentrova_sign_in_check(email text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE here text := @S.zentrova_client_address(); until_at timestamptz;
BEGIN
  -- No e-mail address is longer (RFC 5321), or empty (an empty one would stand for the whole
  -- computer's lock); nothing about such a one is asked or kept.
  IF email IS NULL OR email = '' OR pg_catalog.octet_length(email) > 254 THEN RAISE EXCEPTION 'invalid-email'; END IF;
  PERFORM @S.zentrova_end_runaways();
  -- Defaults the devices' login gave itself go (devices set what they rely on at connection
  -- start anyway; this clears the rest for every computer).
  IF NOT @S.zentrova_settings_pinned('zentrova_device') THEN
    PERFORM @S.zentrova_pin_limits('zentrova_device', 20);
  END IF;
  -- Housekeeping passes over rows another transaction holds: whoever keeps one open must not
  -- make every sign-in wait for them.
  DELETE FROM @S.zentrova_sign_in_lock l WHERE l.ctid = ANY (ARRAY(
    SELECT x.ctid FROM @S.zentrova_sign_in_lock x WHERE x.until <= now() FOR UPDATE SKIP LOCKED));
  -- A computer locked as a whole (see zentrova_sign_in_failed) is locked for every address.
  SELECT max(l.until) INTO until_at FROM @S.zentrova_sign_in_lock l
   WHERE l.email IN (zentrova_sign_in_check.email, '') AND l.address = here;
  IF until_at > now() THEN RAISE EXCEPTION 'too-many-requests'; END IF;
END $$;

-- What one network address may add is bounded: past 200 failures within the 15 minutes that
-- computer is locked for every address until they run out, and adds nothing meanwhile (the
-- failures kept are not dropped, or a computer could flush its own count by failing more).
CREATE FUNCTION @S.zentrova_sign_in_failed(email text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE here text := @S.zentrova_client_address();
BEGIN
  IF email IS NULL OR email = '' OR pg_catalog.octet_length(email) > 254 THEN RAISE EXCEPTION 'invalid-email'; END IF;
  DELETE FROM @S.zentrova_sign_in_failure f WHERE f.ctid = ANY (ARRAY(
    SELECT x.ctid FROM @S.zentrova_sign_in_failure x WHERE x.at <= now() - interval '15 minutes' FOR UPDATE SKIP LOCKED));
  IF EXISTS (SELECT FROM @S.zentrova_sign_in_lock l WHERE l.email = '' AND l.address = here AND l.until > now()) THEN
    RETURN;
  END IF;
  IF (SELECT count(*) FROM @S.zentrova_sign_in_failure f WHERE f.address = here) >= 200 THEN
    INSERT INTO @S.zentrova_sign_in_lock VALUES ('', here, now() + interval '15 minutes')
      ON CONFLICT ON CONSTRAINT zentrova_sign_in_lock_pkey DO UPDATE SET until = EXCLUDED.until;
    RETURN;
  END IF;
  INSERT INTO @S.zentrova_sign_in_failure VALUES (email, here, now());
  IF (SELECT count(*) FROM @S.zentrova_sign_in_failure f
       WHERE f.email = zentrova_sign_in_failed.email AND f.address = here) >= 5 THEN
    DELETE FROM @S.zentrova_sign_in_failure f WHERE f.email = zentrova_sign_in_failed.email AND f.address = here;
    INSERT INTO @S.zentrova_sign_in_lock VALUES (email, here, now() + interval '15 minutes')
      ON CONFLICT ON CONSTRAINT zentrova_sign_in_lock_pkey DO UPDATE SET until = EXCLUDED.until;
  END IF;
END $$;

-- Called on the account's own connection right after it opened: clears its failures from
-- there, stamps the sign-in and keeps the proof of the password it signed in with, when none
-- was kept yet. Returns the address and the sign-in time. A locked address is refused here
-- too: a computer that knew the login connects without asking the devices' login.
CREATE FUNCTION @S.zentrova_signed_in(proof text, OUT email text, OUT signed_in timestamptz) LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  SELECT a.email INTO email FROM @S.zentrova_account a WHERE a.uid = session_user;
  IF email IS NOT NULL THEN PERFORM @S.zentrova_sign_in_check(email); END IF;
  UPDATE @S.zentrova_account a SET last_sign_in = now(),
         lookup = coalesce(a.lookup, CASE WHEN length(proof) >= 32 THEN @S.zentrova_proof_digest(proof) END)
   WHERE a.uid = session_user RETURNING a.email INTO email;
  IF email IS NULL THEN RAISE EXCEPTION 'user-not-found'; END IF;
  PERFORM @S.zentrova_pin_limits(session_user, 16);
  DELETE FROM @S.zentrova_sign_in_failure f
   WHERE f.email = zentrova_signed_in.email AND f.address = @S.zentrova_client_address();
  signed_in := now();
END $$;

-- Whether account `account` may still sign in (exists, not suspended or removed).
CREATE FUNCTION @S.zentrova_login_allowed(account text) RETURNS boolean LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  PERFORM @S.zentrova_end_runaways();
  RETURN EXISTS (SELECT FROM @S.zentrova_account a WHERE a.uid = account AND NOT a.disabled AND (a.staff_business IS NULL
    OR EXISTS (SELECT FROM @S.zentrova_member m WHERE m.business = a.staff_business AND m.uid = account AND m.active)));
END $$;

CREATE FUNCTION @S.zentrova_account_email(account text) RETURNS text LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, @S, pg_temp AS $$
  SELECT a.email FROM @S.zentrova_account a WHERE a.uid = account AND (a.uid = session_user OR EXISTS (
    SELECT FROM @S.zentrova_business b WHERE b.id = a.staff_business AND b.owner = session_user)) $$;

-- Every login's limits are set anew after this, one login at a time (see installServerAccess).
-- Logins closed by a lock of an older installation open again.
SELECT @S.zentrova_sync_login(a.uid) FROM @S.zentrova_account a;
-- The grants may have changed with this version.
SELECT @S.zentrova_refresh_access_keys(a.uid) FROM @S.zentrova_account a;

DO $$ DECLARE f regprocedure; BEGIN
  FOR f IN SELECT p.oid::regprocedure FROM pg_catalog.pg_proc p
            WHERE p.pronamespace = (SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = pg_catalog.current_schema())
              AND p.proname LIKE 'zentrova\_%' LOOP
    EXECUTE 'REVOKE ALL ON FUNCTION ' || f || ' FROM PUBLIC';
  END LOOP;
END $$;
GRANT EXECUTE ON FUNCTION @S.zentrova_owned_businesses(), @S.zentrova_staff_keys(text), @S.zentrova_owns_now(text),
  @S.zentrova_is_admin(), @S.zentrova_in_commit() TO zentrova_member, zentrova_device;
GRANT EXECUTE ON FUNCTION @S.zentrova_login_name(text, text), @S.zentrova_create_account(text, text, text),
  @S.zentrova_sign_in_check(text), @S.zentrova_sign_in_failed(text), @S.zentrova_login_allowed(text)
  TO zentrova_member, zentrova_device;
GRANT EXECUTE ON FUNCTION @S.zentrova_signed_in(text), @S.zentrova_delete_account(text),
  @S.zentrova_disable_account(text), @S.zentrova_reenable_account(text, text, text), @S.zentrova_account_email(text)
  TO zentrova_member;
GRANT EXECUTE ON FUNCTION @S.zentrova_business_usage(text) TO zentrova_member;
INSERT INTO @S.docstore_meta VALUES ('access', 'zentrova-access-11') ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value;
)SQL";
}

}  // namespace zentrova::auth
